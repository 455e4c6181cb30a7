// Page messages arriving on the "bridge" channel, handed to the router with
// what WebKit tells of their origin, and the answers going back to the page.
// The channel exists only in the shell's own script world of the window's
// top frame (see bridge_world.js and web_view.cpp), so no child frame and no
// page script can post to it; the page reaches it through that world's script.
#include "shell/linux/linux_app.h"

namespace shell::linux_backend {
namespace {

constexpr const char* kChannel = "bridge";

JSCContext* reply_values_context() {
  static JSCContext* context = jsc_context_new();
  return context;
}

// Settles the page's promise of one message, on the main thread only, while
// the window's web view exists. Left unanswered, it leaves the promise to
// WebKit.
class ScriptAnswer final : public Reply {
 public:
  ScriptAnswer(const LinuxWindow& window, WebKitScriptMessageReply* reply)
      : window_(window), reply_(webkit_script_message_reply_ref(reply)) {}
  ~ScriptAnswer() override { webkit_script_message_reply_unref(reply_); }

  void resolve(std::string text) override {
    if (!window_.web_view()) return;
    JSCValue* value = jsc_value_new_string(reply_values_context(), text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }
  void reject(std::string text) override {
    if (!window_.web_view()) return;
    webkit_script_message_reply_return_error_message(reply_, text.c_str());
  }

 private:
  const LinuxWindow& window_;
  WebKitScriptMessageReply* reply_;
};

// The string property `name` of the message, when it has one.
std::optional<std::string> string_property(JSCValue* message, const char* name) {
  if (!jsc_value_is_object(message)) return std::nullopt;
  JSCValue* property = jsc_value_object_get_property(message, name);
  std::optional<std::string> out;
  if (jsc_value_is_string(property)) {
    char* text = jsc_value_to_string(property);
    out = text;
    g_free(text);
  }
  g_object_unref(property);
  return out;
}

gboolean run_posted(gpointer data) {
  std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(data));
  (*work)();
  return G_SOURCE_REMOVE;
}

}  // namespace

LinuxBridge::LinuxBridge(LinuxWindow& window)
    : BridgeRouter(window.app(), window.app().builder().dispatch(), window.app().page_origin()),
      window_(window) {}

void LinuxBridge::connect(WebKitUserContentManager* content) {
  g_signal_connect(content, "script-message-with-reply-received::bridge", G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannel, kBridgeWorld);
}

gboolean LinuxBridge::on_message(WebKitUserContentManager*, JSCValue* value,
                                 WebKitScriptMessageReply* reply, gpointer self) {
  auto& bridge = *static_cast<LinuxBridge*>(self);
  PageMessage message;
  // Only the top frame's script world of the shell holds the channel.
  message.from_top_frame = true;
  WebKitWebView* view = bridge.window_.web_view();
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  if (uri) message.document_url = uri;
  message.token = string_property(value, "token");
  message.text = string_property(value, "text");
  bridge.receive(message, std::make_unique<ScriptAnswer>(bridge.window_, reply));
  return TRUE;
}

void LinuxBridge::post_to_main_thread_impl(std::function<void()> work) {
  g_main_context_invoke(nullptr, run_posted, new std::function<void()>(std::move(work)));
}

void LinuxBridge::evaluate_in_page_impl(const std::string& script) {
  WebKitWebView* view = window_.web_view();
  if (!view) return;
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                      kBridgeWorld, nullptr, nullptr, nullptr, nullptr);
}

void LinuxBridge::open_file_dialog_impl(const DialogOptions& options, std::unique_ptr<Reply> reply) {
  show_open_file_dialog(window_, options, std::move(reply));
}

void LinuxBridge::reveal_impl(const std::vector<std::string>& paths, std::unique_ptr<Reply> reply) {
  reveal_in_file_manager(paths, std::move(reply));
}

}  // namespace shell::linux_backend
