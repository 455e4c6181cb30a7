// The setup hook: runs once on the main thread after the window exists.
#pragma once

#include <optional>
#include <string>

#include "shell/shell.h"

namespace app {

// Loads the catalogue into the managed state, installs the menu and its
// handler. Returns the error text that ends start-up.
std::optional<std::string> setup(shell::App& app);

}  // namespace app
