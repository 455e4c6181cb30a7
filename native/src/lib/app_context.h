// The application's configuration, fixed when the program is built.
#pragma once

#include <string_view>

#include "shell/shell.h"

namespace app {

inline constexpr std::string_view kProductName = "Vantreel 25.6.0 Project Downgrade Tool";
inline constexpr std::string_view kIdentifier = "com.vantreel-tools.vantreel-project-downgrade-tool";
inline constexpr std::string_view kMainWindow = "main";

shell::Context build_app_context();

}  // namespace app
