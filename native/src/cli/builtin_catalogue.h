// The message catalogue shipped with the program (resources/messages.toml),
// compiled into the command line at build time so that the binary works on
// its own; --messages FILE replaces it.
#pragma once

#include <string_view>

namespace vtproj::cli {

// The catalogue file's text; generated from resources/messages.toml.
std::string_view builtin_catalogue_text();

}  // namespace vtproj::cli
