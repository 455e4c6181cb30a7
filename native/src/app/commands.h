// The page commands and the dispatcher that starts them on worker threads.
#pragma once

#include "shell/shell.h"

namespace app {

// The shell's dispatcher: takes a call to a known command (exact name, letter
// case included), starts it as a task and returns at once; leaves any other
// name to the shell, which rejects it. The task checks the arguments and
// answers the call when the command ends.
bool dispatch_command(shell::App& app, shell::Invocation& call);

}  // namespace app
