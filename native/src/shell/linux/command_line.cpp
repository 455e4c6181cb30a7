// The window program's command line: files to open (paths or file:// URIs),
// --version, GLib's --help, and the hidden test-only --automation. Files of a
// second launch travel over the session bus to the running program, which
// converts them in its window.
#include "shell/linux/linux_app.h"

#include <string_view>

namespace shell::linux_backend {

namespace {

// GLib turns any file: address into a local file, dropping a host, a query's
// meaning or a fragment on the way, so such an address is carried past it
// under this private scheme (the address escaped) and restored when opened.
constexpr std::string_view kNotLocalPrefix = "x-not-local-address:";

bool starts_with_file_scheme(std::string_view argument) {
  return argument.size() >= 5 && g_ascii_strncasecmp(argument.data(), "file:", 5) == 0;
}

// Whether a file: address names a file on this machine: no host but an empty
// one or "localhost", an absolute path, no query and no fragment.
bool is_local_file_address(const std::string& address) {
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const char* host = g_uri_get_host(uri);
  const bool local = (host == nullptr || *host == '\0' || g_ascii_strcasecmp(host, "localhost") == 0) &&
                     g_uri_get_path(uri)[0] == '/' && g_uri_get_query(uri) == nullptr &&
                     g_uri_get_fragment(uri) == nullptr;
  g_uri_unref(uri);
  return local;
}

}  // namespace

std::vector<std::string> guard_non_local_addresses(std::vector<std::string> arguments) {
  bool options_ended = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    std::string& argument = arguments[i];
    if (!options_ended && argument == "--") {
      options_ended = true;
      continue;
    }
    if (!options_ended && !argument.empty() && argument[0] == '-') continue;
    if (!starts_with_file_scheme(argument) || is_local_file_address(argument)) continue;
    char* escaped = g_uri_escape_string(argument.c_str(), nullptr, FALSE);
    argument = std::string(kNotLocalPrefix) + escaped;
    g_free(escaped);
  }
  return arguments;
}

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
    if (char* path = g_file_get_path(files[i])) {
      paths.emplace_back(path);
      g_free(path);
      continue;
    }
    char* uri = g_file_get_uri(files[i]);
    const std::string_view address = uri;
    if (address.substr(0, kNotLocalPrefix.size()) == kNotLocalPrefix) {
      char* original = g_uri_unescape_string(uri + kNotLocalPrefix.size(), nullptr);
      paths.emplace_back(original ? original : uri);
      g_free(original);
    } else {
      paths.emplace_back(uri);
    }
    g_free(uri);
  }
  return paths;
}

}  // namespace shell::linux_backend
