// Web, mail and telephone addresses opened by the system's default handler.
#include <array>

#include "shell/linux/linux_app.h"

namespace shell::linux_backend {
namespace {

// Ends what open_with_system starts. The data is that function's own copy of the address, kept for
// the warning and freed here whether or not the launch worked.
void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
    g_warning("could not open %s: %s", static_cast<char*>(data), error->message);
    g_error_free(error);
  }
  g_free(data);
}

}  // namespace

bool is_external_address(std::string_view uri) {
  static constexpr std::array<std::string_view, 4> kPrefixes{"http://", "https://", "mailto:", "tel:"};
  for (std::string_view prefix : kPrefixes) {
    // The size test runs first so the comparison stays inside the view, and it is strict, so a
    // bare "tel:" is refused while "TEL:1" passes.
    if (uri.size() > prefix.size() &&
        g_ascii_strncasecmp(uri.data(), prefix.data(), prefix.size()) == 0) {
      return true;
    }
  }
  return false;
}

void open_with_system(std::string_view uri) {
  const std::string address(uri);
  g_app_info_launch_default_for_uri_async(address.c_str(), nullptr, nullptr, on_launched,
                                          g_strdup(address.c_str()));
}

}  // namespace shell::linux_backend
