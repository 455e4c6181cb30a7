// The page commands and the dispatcher that starts them on worker threads.
#pragma once

#include <optional>
#include <string_view>

#include "shell/shell.h"
#include "vtproj/messages.h"
#include "vtproj/process.h"

namespace app {

enum class Command { GetUiMessages, ProcessVtprojFile };

// Exact match: same length, same bytes, letter case included.
std::optional<Command> find_command(std::string_view name);

// Runs one command to its end; on a worker thread.
vtproj::CommandReply run_command(Command command, std::string_view arguments_json,
                                 const vtproj::Messages& messages);

// The shell's dispatcher: takes a call to a known command, starts it as a
// task and returns at once; leaves any other name to the shell, which
// rejects it. It decodes no arguments; the command does.
bool dispatch_command(shell::App& app, shell::Invocation& call);

}  // namespace app
