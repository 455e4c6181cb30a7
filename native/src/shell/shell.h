// The window shell: a small platform-free interface to the event loop, the
// window with its web view, the page bridge, the menu bar and the system
// services the page uses. One backend implements it per platform (GTK4 +
// WebKitGTK on Linux); nothing here names a toolkit. What every platform
// must check is done here, in the public methods, before they hand over to
// the backend's *_impl methods; the page's messages pass the same way
// through the BridgeRouter (bridge_router.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/assets.h"
#include "shell/managed_state.h"
#include "shell/menu.h"

namespace shell {

class App;

// The answer to one page call. Either method may be called from any thread,
// once; the backend carries the answer back to the page on the main thread.
// A reply destroyed unanswered rejects the call.
class Reply {
 public:
  virtual ~Reply() = default;
  virtual void resolve(std::string json_text) = 0;
  virtual void reject(std::string text) = 0;
};

// One page call handed to the program's dispatcher. The arguments are the
// page's, read within the bridge's bounds (any JSON value: the command
// checks their shape).
struct Invocation {
  std::string command;
  nlohmann::json arguments;
  std::unique_ptr<Reply> reply;
};

// Returns true when the program took the call (and with it the reply); false
// leaves the call to the shell, which rejects it.
using Dispatcher = std::function<bool(App&, Invocation&)>;

// Runs once on the main thread after the configured window exists. Returns an
// error text to end start-up.
using SetupHook = std::function<std::optional<std::string>(App&)>;

using Task = std::function<void()>;

// A question put to the user in a dialog of the system's kind: `text`
// above `detail`, and two buttons, of which `keep_label` (doing nothing)
// is the default and `accept_label` does what was asked.
struct Question {
  std::string text;
  std::string detail;
  std::string keep_label;
  std::string accept_label;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  // Acts like the window's close button.
  virtual void close() = 0;
};

// The running application, handed to the setup hook, the dispatcher and the
// menu handler. Use it on the main thread, except `state` and `spawn`.
class App {
 public:
  virtual ~App() = default;

  virtual Window* window(std::string_view label) = 0;

  // Ends the event loop; the process exits with `status`.
  virtual void exit(int status) = 0;

  // Sends an event to every page that announced itself. Returns an error
  // text for a name outside [A-Za-z0-9-/:_] or a payload that is not JSON.
  std::optional<std::string> emit(std::string_view event, std::string_view payload_json);

  // Installs the menu bar as the application menu. Returns the error text when
  // an item cannot be created (bad accelerator, repeated id, empty label).
  std::optional<std::string> set_menu(const MenuBar& menu);
  // The one handler for all menu items; gets the chosen item's id.
  void on_menu_event(MenuHandler handler) { menu_handler_ = std::move(handler); }

  // Runs `task` on the shell's pool of worker threads. Safe from any thread.
  // Once the event loop has ended, new tasks are dropped unrun, and the
  // process waits for the running ones before it exits.
  virtual void spawn(Task task) = 0;
  // True once the program stops taking work (quitting began, or the event
  // loop has ended): a long task stops at its next safe point, so the process
  // can exit. Safe from any thread.
  virtual bool stopping() const = 0;
  // Runs `task` on the main thread once `delay` has passed. Safe from any
  // thread; a task due after the event loop has ended is dropped unrun.
  virtual void post(Task task, std::chrono::milliseconds delay = std::chrono::milliseconds(0)) = 0;

  // Puts `question` to the user over the main window; `answer` runs later,
  // on the main thread, with true only when the accepting button was
  // chosen. A question still open is brought to the front instead.
  virtual void ask(const Question& question, std::function<void(bool accepted)> answer) = 0;

  // Consulted on the main thread when the user closes a window (its close
  // button, or Window::close): returning false keeps it open. One handler;
  // without one every window closes.
  void on_close_request(std::function<bool(App&)> handler) { close_handler_ = std::move(handler); }

  // Called once, on the main thread, when the program stops taking work,
  // before it waits for its tasks: lets a task that waits on something
  // outside (a silent pipe) wake and end. Register from the setup hook.
  void on_stopping(Task handler) { stopping_handlers_.push_back(std::move(handler)); }

  // One value per type, stored once; shared read-only afterwards.
  template <typename T>
  bool manage(T value) {
    return state_.put(std::move(value));
  }
  template <typename T>
  const T* state() const {
    return state_.get<T>();
  }

 protected:
  // For the backend, on the main thread. The user chose the menu item `id`.
  void choose_menu_item(std::string_view id);
  // Files handed to the program (its command line, "Open With", a second
  // launch) wait here until a page that takes drops asks for them; the pages
  // hear that some wait.
  void open_files(std::vector<std::string> paths);
  // Runs the stopping handlers; the backend calls it once, as it stops
  // taking work.
  void notify_stopping();
  // Whether a window the user closes may close (on_close_request).
  bool allows_close() { return !close_handler_ || close_handler_(*this); }

  // What the backend does once the checks above have passed.
  // Delivers the event to every page that announced itself; returns the
  // error text of a backend that cannot.
  virtual std::optional<std::string> emit_impl(std::string_view event,
                                               std::string_view payload_json) = 0;
  // Builds the validated menu; returns the error text for what this
  // platform cannot show (an accelerator it has no keys for).
  virtual std::optional<std::string> set_menu_impl(const MenuBar& menu) = 0;
  // Tells every page that announced itself that opened files wait.
  virtual void announce_opened_files_impl() = 0;

 private:
  // The page's "takeOpenedFiles" request, routed by the page's bridge.
  friend class BridgeRouter;
  std::vector<std::string> take_opened_files();

  ManagedState state_;
  MenuHandler menu_handler_;
  std::vector<std::string> opened_files_;
  std::vector<Task> stopping_handlers_;
  std::function<bool(App&)> close_handler_;
};

// What the program is and which window it opens; fixed when built.
struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;  // reverse-domain
  std::string icon_name;   // the installed icon theme name, also the window's icon
};

struct WindowConfig {
  std::string label;
  std::string title;
  std::string page;  // path within the page files, e.g. "index.html"
  int width = 800;
  int height = 600;
  // The smallest size the user can shrink the window to; 0 leaves it to the toolkit.
  int min_width = 0;
  int min_height = 0;
  bool resizable = true;
  bool file_drops = true;
};

struct Context {
  Identity identity;
  std::vector<WindowConfig> windows;
  const AssetTable* assets = nullptr;
  // When set, pages load from this address (a development server) instead of
  // the embedded files.
  std::optional<std::string> dev_server_url;
};

class Builder {
 public:
  static Builder with_defaults() { return Builder(); }

  Builder& setup(SetupHook hook) {
    setup_ = std::move(hook);
    return *this;
  }
  Builder& dispatcher(Dispatcher dispatcher) {
    dispatcher_ = std::move(dispatcher);
    return *this;
  }
  // The process's command line (argv[0] first): the files to open and the
  // shell's own options.
  Builder& arguments(int argc, char** argv) {
    arguments_.assign(argv, argv + argc);
    return *this;
  }

  // Builds the application from `context` and runs its event loop on the
  // calling (main) thread. Returns the exit status: the one given to exit(),
  // 0 when the last window closed, 101 after a fatal start-up failure, which
  // it reports on standard error. When the program already runs, the files
  // on the command line go to its window and this returns 0 at once;
  // --help and --version are answered without a window.
  int run(Context context);

  const SetupHook& setup_hook() const { return setup_; }
  const Dispatcher& dispatch() const { return dispatcher_; }
  const std::vector<std::string>& arguments() const { return arguments_; }

 private:
  Builder() = default;
  SetupHook setup_;
  Dispatcher dispatcher_;
  std::vector<std::string> arguments_;
};

inline constexpr int kFatalExitStatus = 101;

}  // namespace shell
