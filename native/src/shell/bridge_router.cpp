/*
 * Takes each page message through its checks, hands the request to whatever does the work, and
 * brings the answer back. "ready" starts the session and is answered directly with its token;
 * other requests must carry that token, and their answer is wrapped in a SessionReply before
 * routing. The session is therefore checked twice, when the call arrives and again on the main
 * thread just before its answer is given, since the page may be replaced in between. Deliveries
 * use the same session's token.
 */
#include "shell/bridge_router.h"

#include <filesystem>
#include <utility>
#include <variant>

namespace shell {

// The reply a routed call gets: usable from any thread, it carries the
// answer to the main thread and gives it to the page only while the session
// that asked lasts.
class BridgeRouter::SessionReply final : public Reply {
 public:
  SessionReply(BridgeRouter& router, std::string token, std::unique_ptr<Reply> answer)
      : router_(router), token_(std::move(token)), answer_(std::move(answer)) {}
  // A reply dropped unanswered, for instance with a task that never ran, still rejects, so the
  // page's promise does not stay pending.
  ~SessionReply() override {
    if (answer_) finish(false, "the call ended without an answer");
  }

  void resolve(std::string json_text) override { finish(true, std::move(json_text)); }
  void reject(std::string text) override { finish(false, std::move(text)); }

 private:
  void finish(bool ok, std::string text) {
    // The first answer wins: it moves answer_ out, so a later resolve() or reject(), and the
    // destructor, do nothing.
    if (!answer_) return;
    // std::function wants a copyable closure.
    std::shared_ptr<Reply> answer = std::move(answer_);
    // The closure holds the router and not this reply, which may be destroyed before the work
    // runs.
    router_.post_to_main_thread_impl(
        [router = &router_, token = std::move(token_), answer, ok, text = std::move(text)]() mutable {
          if (!router->session_.accepts(token)) return;
          if (ok) {
            answer->resolve(std::move(text));
          } else {
            answer->reject(std::move(text));
          }
        });
  }

  BridgeRouter& router_;
  std::string token_;
  std::unique_ptr<Reply> answer_;
};

BridgeRouter::BridgeRouter(App& app, Dispatcher dispatcher, std::string page_origin)
    : app_(app), dispatcher_(std::move(dispatcher)), page_origin_(std::move(page_origin)) {}

BridgeRouter::~BridgeRouter() = default;

void BridgeRouter::receive(const PageMessage& message, std::unique_ptr<Reply> answer) {
  if (!message.from_top_frame) {
    return answer->reject("calls are taken only from the window's top frame");
  }
  // The origin's trailing slash matters to this prefix test: without it, a longer host name that
  // begins the same way would match.
  if (!message.document_url.starts_with(page_origin_)) {
    return answer->reject("calls are taken only from the application's own page");
  }
  if (!message.token || !message.text) {
    return answer->reject("a bridge message must be JSON text with the page's token");
  }
  auto parsed = parse_bridge_request(*message.text);
  if (auto* problem = std::get_if<std::string>(&parsed)) return answer->reject(*problem);
  auto& request = std::get<BridgeRequest>(parsed);

  // Handled before the token check, because a page has no token until this answer gives it one.
  if (std::holds_alternative<ReadyMessage>(request)) {
    const std::optional<std::string> token = session_.start();
    if (!token) return answer->reject("this page has announced itself already");
    return answer->resolve(*token);
  }
  if (!session_.accepts(*message.token)) {
    return answer->reject("the page that made this call has been replaced");
  }
  route(request, std::make_unique<SessionReply>(*this, *message.token, std::move(answer)));
}

void BridgeRouter::route(BridgeRequest& request, std::unique_ptr<Reply> reply) {
  if (auto* invoke = std::get_if<InvokeMessage>(&request)) {
    Invocation invocation{invoke->command, std::move(invoke->arguments), std::move(reply)};
    if (dispatcher_ && dispatcher_(app_, invocation)) return;
    // The dispatcher may have moved the reply out even though it returned false, so it is tested
    // before use.
    if (invocation.reply) invocation.reply->reject("command " + invoke->command + " not found");
  } else if (auto* dialog = std::get_if<OpenFileDialogMessage>(&request)) {
    open_file_dialog_impl(dialog->options, std::move(reply));
  } else if (auto* reveal = std::get_if<RevealMessage>(&request)) {
    if (reveal->paths.empty()) return reply->reject("Cannot show the files: no file was given");
    // Every path is checked before the file manager is called, so one relative path refuses the
    // whole request and nothing is shown.
    for (const std::string& path : reveal->paths) {
      if (!std::filesystem::path(path).is_absolute()) {
        return reply->reject("Cannot show \"" + path + "\": not an absolute path");
      }
    }
    reveal_impl(reveal->paths, std::move(reply));
  } else if (std::holds_alternative<TakeOpenedFilesMessage>(request)) {
    reply->resolve(opened_files_payload(app_.take_opened_files()));
  }
}

void BridgeRouter::deliver(Delivery delivery, std::string_view name, std::string_view payload_json) {
  // No token means no page has announced itself: the delivery is dropped, not kept for later.
  if (session_.token().empty()) return;
  evaluate_in_page_impl(delivery_script(session_.token(), delivery, name, payload_json));
}

}  // namespace shell
