// Test-only: with "--automation" on the command line (command_line.cpp), a
// WebDriver session (WebKitWebDriver) can drive the window's page. Off by
// default.
#include "shell/linux/linux_app.h"

namespace shell::linux_backend {
namespace {

// Gives the session the first configured window that is still open, or null when none is; it opens
// no new one. The cast relies on LinuxApp::window() returning only entries of its list of
// LinuxWindow objects.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto& app = *static_cast<LinuxApp*>(data);
  for (const WindowConfig& config : app.context().windows) {
    if (auto* window = static_cast<LinuxWindow*>(app.window(config.label))) return window->web_view();
  }
  return nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto& app = *static_cast<LinuxApp*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, app.context().identity.identifier.c_str());
  guint64 major = 0, minor = 0, micro = 0;
  gchar** parts = g_strsplit(app.context().identity.version.c_str(), ".", 3);
  // The array ends with a null entry, so each part is read only after the ones before it are known
  // to exist. Missing parts stay 0 and parsing stops at the first non-digit: "2.1" gives 2, 1, 0
  // and "1.4.2-beta" gives 1, 4, 2.
  if (parts[0]) major = g_ascii_strtoull(parts[0], nullptr, 10);
  if (parts[0] && parts[1]) minor = g_ascii_strtoull(parts[1], nullptr, 10);
  if (parts[0] && parts[1] && parts[2]) micro = g_ascii_strtoull(parts[2], nullptr, 10);
  g_strfreev(parts);
  webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), &app);
}

}  // namespace

// Needs the web context to exist already; LinuxApp::activate() calls this after creating it and
// before opening windows.
void enable_automation(LinuxApp& app) {
  webkit_web_context_set_automation_allowed(app.web_context(), TRUE);
  g_signal_connect(app.web_context(), "automation-started", G_CALLBACK(on_automation_started), &app);
}

}  // namespace shell::linux_backend
