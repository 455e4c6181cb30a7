// One run of vtproj-downgrade: takes the paths of the command line and of its
// lists, walks folders, converts every file and reports each outcome.
#pragma once

#include "cli/command_line.h"
#include "vtproj/catalogue/messages.h"

namespace vtproj::cli {

inline constexpr int kExitAllConverted = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNoCatalogue = 101;

// Converts what `line` names with the texts of `messages`; returns the exit
// status (0 or 1). Stops at the first failure to write standard output:
// converting on without telling anyone would leave a script blind to what
// happened.
int run_conversions(const CommandLine& line, const Messages& messages);

}  // namespace vtproj::cli
