// The shell's side of the page bridge, above the platform: every message the
// page posts passes the checks here (its frame, its page's origin, its size
// and form, its session token) before anything acts on it, and is then routed
// to the program's dispatcher, the application's opened files, or the
// backend's dialog and file manager. Each window's backend derives from it,
// takes the messages of its web view's channel, and implements the *_impl
// methods.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/bridge_protocol.h"
#include "shell/page_session.h"
#include "shell/shell.h"

namespace shell {

// One message as the backend took it from its channel.
struct PageMessage {
  // Posted by the window's top frame; child frames never reach the shell.
  bool from_top_frame = false;
  // The address of the document shown in the window.
  std::string document_url;
  // Both set by the shell's half of the bridge (bridge_world.js); nothing
  // when the message did not have them as strings. The token is empty for
  // "ready", which asks for one.
  std::optional<std::string> token;
  std::optional<std::string> text;
};

class BridgeRouter {
 public:
  // `page_origin` with its trailing slash, e.g. "app://localhost/". `app`
  // and the router outlive every answer on its way back to the page.
  BridgeRouter(App& app, Dispatcher dispatcher, std::string page_origin);
  virtual ~BridgeRouter();
  BridgeRouter(const BridgeRouter&) = delete;
  BridgeRouter& operator=(const BridgeRouter&) = delete;

  // On the main thread: one message of the page. `answer` settles the
  // page's promise with a string or an error text, and is used on the main
  // thread only. A message that fails a check is refused at once; a call is
  // answered when its work ends, unless the page that asked has been
  // replaced by then.
  void receive(const PageMessage& message, std::unique_ptr<Reply> answer);

  // A new document replaces the page: it announces itself before it gets
  // deliveries, and answers still on their way to the old one are dropped.
  void page_replaced() { session_.end(); }

  // Calls the page's receiver, when the page has announced itself.
  void deliver(Delivery delivery, std::string_view name, std::string_view payload_json);

 protected:
  // Runs `work` on the main thread; safe from any thread.
  virtual void post_to_main_thread_impl(std::function<void()> work) = 0;
  // Evaluates `script` in the shell's half of the page bridge.
  virtual void evaluate_in_page_impl(const std::string& script) = 0;
  // Shows the open-file dialog; resolves with the dialog's JSON result.
  virtual void open_file_dialog_impl(const DialogOptions& options, std::unique_ptr<Reply> reply) = 0;
  // Shows `paths` (absolute, at least one) in the file manager.
  virtual void reveal_impl(const std::vector<std::string>& paths, std::unique_ptr<Reply> reply) = 0;

 private:
  class SessionReply;

  void route(BridgeRequest& request, std::unique_ptr<Reply> reply);

  App& app_;
  Dispatcher dispatcher_;
  std::string page_origin_;
  PageSession session_;
};

}  // namespace shell
