// Page messages arriving on the "bridge" channel, and the replies to them.
// The channel exists only in the shell's own script world of the window's
// top frame (see bridge_world.js), so no child frame and no page script can
// post to it; the page reaches it through that world's script.
#include "shell/linux/linux_app.h"

namespace shell::linux_backend {
namespace {

constexpr const char* kChannel = "bridge";

struct PendingAnswer {
  LinuxWindow* window;
  std::string token;
  WebKitScriptMessageReply* reply;
  bool ok;
  std::string text;
};

JSCContext* reply_values_context() {
  static JSCContext* context = jsc_context_new();
  return context;
}

// On the main thread: hand the answer to the page that asked, unless that
// page has been replaced since.
gboolean answer_page(gpointer data) {
  std::unique_ptr<PendingAnswer> answer(static_cast<PendingAnswer*>(data));
  if (answer->window->web_view() && answer->window->page_session().accepts(answer->token)) {
    if (answer->ok) {
      JSCValue* value = jsc_value_new_string(reply_values_context(), answer->text.c_str());
      webkit_script_message_reply_return_value(answer->reply, value);
      g_object_unref(value);
    } else {
      webkit_script_message_reply_return_error_message(answer->reply, answer->text.c_str());
    }
  }
  webkit_script_message_reply_unref(answer->reply);
  return G_SOURCE_REMOVE;
}

class PageReply final : public Reply {
 public:
  PageReply(LinuxWindow& window, std::string token, WebKitScriptMessageReply* reply)
      : window_(window), token_(std::move(token)), reply_(webkit_script_message_reply_ref(reply)) {}
  ~PageReply() override {
    if (reply_) finish(false, "the call ended without an answer");
  }

  void resolve(std::string json_text) override { finish(true, std::move(json_text)); }
  void reject(std::string text) override { finish(false, std::move(text)); }

 private:
  void finish(bool ok, std::string text) {
    if (!reply_) return;
    auto* answer = new PendingAnswer{&window_, token_, reply_, ok, std::move(text)};
    reply_ = nullptr;
    g_main_context_invoke(nullptr, answer_page, answer);
  }

  LinuxWindow& window_;
  std::string token_;
  WebKitScriptMessageReply* reply_;
};

void invoke_command(LinuxWindow& window, InvokeMessage& message, std::unique_ptr<Reply> reply) {
  LinuxApp& app = window.app();
  Invocation invocation{message.command, std::move(message.arguments_json), std::move(reply)};
  const Dispatcher& dispatch = app.builder().dispatch();
  if (dispatch && dispatch(app, invocation)) return;
  if (invocation.reply) invocation.reply->reject("command " + message.command + " not found");
}

void handle_request(LinuxWindow& window, BridgeRequest& request, std::unique_ptr<Reply> reply) {
  if (auto* invoke = std::get_if<InvokeMessage>(&request)) {
    invoke_command(window, *invoke, std::move(reply));
  } else if (auto* dialog = std::get_if<OpenFileDialogMessage>(&request)) {
    show_open_file_dialog(window, dialog->options, std::move(reply));
  } else if (auto* reveal = std::get_if<RevealMessage>(&request)) {
    reveal_in_file_manager(reveal->paths, std::move(reply));
  } else if (std::holds_alternative<TakeOpenedFilesMessage>(request)) {
    reply->resolve(opened_files_payload(window.app().take_opened_files()));
  }
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto& window = *static_cast<LinuxWindow*>(data);
  auto refuse = [reply](const std::string& text) {
    webkit_script_message_reply_return_error_message(reply, text.c_str());
    return TRUE;
  };

  const char* uri = window.web_view() ? webkit_web_view_get_uri(window.web_view()) : nullptr;
  if (!uri || !std::string_view(uri).starts_with(window.app().page_origin())) {
    return refuse("calls are taken only from the application's own page");
  }
  if (!jsc_value_is_string(value)) return refuse("a bridge message must be JSON text");
  char* text = jsc_value_to_string(value);
  auto parsed = parse_bridge_message(text);
  g_free(text);
  if (auto* problem = std::get_if<std::string>(&parsed)) return refuse(*problem);
  auto& message = std::get<BridgeMessage>(parsed);

  if (std::holds_alternative<ReadyMessage>(message.request)) {
    const std::optional<std::string> token = window.page_session().start();
    if (!token) return refuse("this page has announced itself already");
    JSCValue* value = jsc_value_new_string(reply_values_context(), token->c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    return TRUE;
  }
  if (!window.page_session().accepts(message.token)) {
    return refuse("the page that made this call has been replaced");
  }
  handle_request(window, message.request, std::make_unique<PageReply>(window, message.token, reply));
  return TRUE;
}

}  // namespace

void connect_bridge(LinuxWindow& window, WebKitUserContentManager* content) {
  g_signal_connect(content, "script-message-with-reply-received::bridge", G_CALLBACK(on_message),
                   &window);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannel, kBridgeWorld);
}

}  // namespace shell::linux_backend
