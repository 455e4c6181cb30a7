// Builds the application context on a thread of its own with an 8 MiB stack.
#pragma once

#include <string>
#include <variant>

#include "shell/shell.h"

namespace app {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// The context, or the fatal report to print.
std::variant<shell::Context, std::string> build_context_on_thread();

}  // namespace app
