// The two halves of the page bridge, built into the program: the page's
// (bridge.js, in the page's own script world) and the shell's
// (bridge_world.js, in a script world that only the shell's scripts share).
#pragma once

#include <string_view>

namespace shell {

std::string_view bridge_script();
std::string_view bridge_world_script();

}  // namespace shell
