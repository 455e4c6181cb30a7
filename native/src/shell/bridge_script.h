// The page side of the bridge (bridge.js), built into the program.
#pragma once

#include <string_view>

namespace shell {

std::string_view bridge_script();

}  // namespace shell
