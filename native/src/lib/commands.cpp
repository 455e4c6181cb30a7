/*
 * Connects calls from the page to the program's commands. dispatch_command looks the name up,
 * takes the reply and arguments out of the call and spawns a task; the task runs the command and
 * resolves or rejects the reply with its text.
 */
#include "lib/commands.h"

#include <memory>

namespace app {

std::optional<Command> find_command(std::string_view name) {
  if (name == "get_ui_messages") return Command::GetUiMessages;
  if (name == "process_vtproj_file") return Command::ProcessVtprojFile;
  return std::nullopt;
}

vtproj::CommandReply run_command(Command command, std::string_view arguments_json,
                                 const vtproj::Messages& messages) {
  switch (command) {
    case Command::GetUiMessages:
      return {true, vtproj::get_ui_messages(messages)};
    case Command::ProcessVtprojFile:
      return vtproj::process_vtproj_file_command(arguments_json, messages, {.background = true});
  }
  // Reached only for a value outside the enumerators.
  return {false, "unknown command"};
}

bool dispatch_command(shell::App& app, shell::Invocation& call) {
  const std::optional<Command> command = find_command(call.command);
  // Returns before anything is moved out, so the shell still has the whole call to reject.
  if (!command) return false;
  // The setup hook stores the catalogue before the shell takes page calls;
  // it stays until the process ends, so tasks can read it without a lock.
  const vtproj::Messages* messages = app.state<vtproj::Messages>();
  if (!messages) {
    call.reply->reject("the message catalogue is not loaded");
    // True although nothing was started, because the call has already been answered.
    return true;
  }
  // The task shares the reply and owns the arguments, so it does not depend on `call` after this
  // function returns.
  std::shared_ptr<shell::Reply> reply = std::move(call.reply);
  app.spawn([command = *command, arguments = std::move(call.arguments_json), reply, messages] {
    vtproj::CommandReply result = run_command(command, arguments, *messages);
    if (result.ok) {
      reply->resolve(std::move(result.text));
    } else {
      reply->reject(std::move(result.text));
    }
  });
  return true;
}

}  // namespace app
