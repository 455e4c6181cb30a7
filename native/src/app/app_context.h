// The application's configuration, fixed when the program is built.
#pragma once

#include <string_view>

#include "shell/shell.h"

namespace app {

inline constexpr std::string_view kProductName = "Vantreel 25.6.0 Project Downgrade Tool";
// The application ID (set by the build): the bus name, and the name of the
// desktop entry, the icon and the metadata.
inline constexpr std::string_view kIdentifier = VTPROJ_APP_ID;
inline constexpr std::string_view kMainWindow = "main";

shell::Context build_app_context();

}  // namespace app
