// The page commands and the dispatcher that starts them on worker threads.
#pragma once

#include "shell/shell.h"

namespace app {

// The shell's dispatcher: takes a call to a known command (exact name, letter
// case included), starts it as a task and returns at once; leaves any other
// name to the shell, which rejects it. The task checks the arguments and
// answers the call when the command ends. The commands about the page's
// batch (Stop, its start and end) are answered at once instead, and a
// conversion counts as running from its call on, so a Stop reaches every
// conversion the page asked for before it.
bool dispatch_command(shell::App& app, shell::Invocation& call);

// How the window converts, fixed at start-up.
struct ConversionSettings {
  // Tests make the copy take the path of file systems without unnamed files
  // (the environment variable VTPROJ_TEST_HIDDEN_TEMPORARY_OUTPUT); never
  // set otherwise.
  bool hidden_temporary_output = false;
};

// Read once, at start-up.
ConversionSettings conversion_settings_from_environment();

// Puts what the commands share into the managed state, from the setup hook:
// `settings`, and the registry of running conversions, which stops them all
// once the program stops taking work.
void install_commands(shell::App& app, ConversionSettings settings);

}  // namespace app
