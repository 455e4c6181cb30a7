// The window program's command line: files to open (paths or file:// URIs),
// --version, GLib's --help, and the hidden test-only --automation. Files of a
// second launch travel over the session bus to the running program, which
// converts them in its window.
#include "shell/linux/linux_app.h"

namespace shell::linux_backend {

void add_command_line_options(GApplication* app, const Identity& identity) {
  static const GOptionEntry kEntries[] = {
      {"version", 'V', G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE, nullptr,
       "Show the program's version and exit", nullptr},
      // WebKitWebDriver starts the program with it; a driven copy never
      // shares its window with another launch.
      {"automation", 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_NONE, nullptr,
       "Let a WebDriver session drive the page (tests only)", nullptr},
      {},
  };
  g_application_add_main_option_entries(app, kEntries);
  g_application_set_option_context_parameter_string(app, "[FILE…]");
  const std::string summary =
      identity.product_name + " " + identity.version +
      "\n\nConverts the project files given as paths or file:// addresses in its window,\n"
      "as if they were dropped on it. When the program is already running, the files\n"
      "go to its window.";
  g_application_set_option_context_summary(app, summary.c_str());
}

std::vector<std::string> opened_paths(GFile** files, int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    // An address with no local path (another machine's share, say) goes to
    // the page as written, which then reports that it cannot be converted.
    char* text = g_file_get_path(files[i]);
    if (!text) text = g_file_get_uri(files[i]);
    paths.emplace_back(text);
    g_free(text);
  }
  return paths;
}

}  // namespace shell::linux_backend
