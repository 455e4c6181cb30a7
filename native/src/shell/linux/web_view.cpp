// The web context that serves the page's files, and each window's web view
// with its settings, injected bridge script and navigation policy.
#include "shell/bridge_script.h"
#include "shell/linux/linux_app.h"

namespace shell::linux_backend {
namespace {

constexpr const char* kScheme = "app";
constexpr const char* kHost = "localhost";

// Sent with every page file. The page runs only the script and style sheet
// served from its own origin: no inline script or style element, no eval, no
// connections (fetch, XHR, WebSocket), no frames, workers, objects, forms or
// <base>. The shell's bridge scripts are the browser's own and not subject
// to it.
constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; font-src 'self'; "
    "connect-src 'none'; frame-src 'none'; child-src 'none'; worker-src 'none'; object-src 'none'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

void finish_not_found(WebKitURISchemeRequest* request, const char* uri) {
  GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no page file at %s", uri);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Serves app://localhost/<path> from the embedded page files, by exact path.
void serve_page_file(WebKitURISchemeRequest* request, gpointer data) {
  const auto* app = static_cast<const LinuxApp*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  const Asset* asset = nullptr;
  if (parsed && g_strcmp0(g_uri_get_host(parsed), kHost) == 0 && g_uri_get_port(parsed) == -1 &&
      app->context().assets) {
    asset = find_asset(*app->context().assets, g_uri_get_path(parsed));
  }
  if (parsed) g_uri_unref(parsed);
  std::optional<std::string> content;
  if (asset) content = decompress_asset(*asset);
  if (!content) {
    finish_not_found(request, uri);
    return;
  }

  const gsize size = content->size();
  GBytes* bytes = g_bytes_new_take(g_memdup2(content->data(), size), size);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  const std::string mime(asset->mime_type);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

bool opened_as_new_window(WebKitNavigationAction* action, WebKitPolicyDecisionType type) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return true;
  const guint modifiers = webkit_navigation_action_get_modifiers(action);
  return webkit_navigation_action_get_mouse_button(action) == 1 &&
         (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0;
}

// The page stays on its own origin. Web, mail and telephone links that the
// user opens in a new window (target "_blank", or Ctrl/Shift held) go to the
// system's handler instead; everything else off the origin is refused.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                       WebKitPolicyDecisionType type, gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* window = static_cast<LinuxWindow*>(data);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string origin = window->app().page_origin();
  const bool own = uri && std::string_view(uri).starts_with(origin);
  if (own && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  const guint modifiers = webkit_navigation_action_get_modifiers(action);
  const bool alt_held = (modifiers & (GDK_ALT_MASK | GDK_META_MASK | GDK_SUPER_MASK)) != 0;
  if (!own && uri && webkit_navigation_action_is_user_gesture(action) && !alt_held &&
      opened_as_new_window(action, type) && is_external_address(uri)) {
    open_with_system(uri);
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void on_close_requested(WebKitWebView*, gpointer data) {
  static_cast<LinuxWindow*>(data)->close();
}

}  // namespace

WebKitWebContext* create_web_context(LinuxApp& app) {
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, kScheme, serve_page_file, &app, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), kScheme);
  return context;
}

WebKitWebView* create_web_view(LinuxWindow& window) {
  LinuxApp& app = window.app();
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, app.automation());
  // Tests read the page's console on standard output.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, app.automation());

  // Both halves of the bridge go to the top frame only, before any page script.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string world_script(bridge_world_script());
  WebKitUserScript* shell_half = webkit_user_script_new_for_world(
      world_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, nullptr);
  const std::string page_script(bridge_script());
  WebKitUserScript* page_half = webkit_user_script_new(
      page_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, shell_half);
  webkit_user_content_manager_add_script(content, page_half);
  webkit_user_script_unref(shell_half);
  webkit_user_script_unref(page_half);
  window.bridge().connect(content);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context(), "user-content-manager", content,
      "settings", settings, "is-controlled-by-automation", app.automation() ? TRUE : FALSE, nullptr));
  g_object_unref(content);
  g_object_unref(settings);
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), &window);
  g_signal_connect(view, "close", G_CALLBACK(on_close_requested), &window);
  return view;
}

}  // namespace shell::linux_backend
