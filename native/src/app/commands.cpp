#include "app/commands.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/page_contract.h"
#include "vtproj/catalogue/messages.h"
#include "vtproj/process.h"

namespace app {
namespace {

using page::Command;

constexpr char kHiddenTemporaryOutputVariable[] = "VTPROJ_TEST_HIDDEN_TEMPORARY_OUTPUT";

// The command's one string argument (page_contract.h). Rejects the call,
// and returns nothing, unless the arguments are an object holding it as a
// string.
std::optional<std::string> string_argument(Command command, const nlohmann::json& arguments,
                                           shell::Reply& reply) {
  const std::string name(page::command_name(command).name);
  const std::string argument(page::command_name(command).argument);
  const std::string prefix = "invalid args `" + argument + "` for command `" + name + "`: ";
  if (!arguments.is_object()) {
    reply.reject(prefix + "the arguments must be a JSON object");
    return std::nullopt;
  }
  const auto found = arguments.find(argument);
  if (found == arguments.end()) {
    reply.reject(prefix + "command " + name + " missing required key " + argument);
    return std::nullopt;
  }
  if (!found->is_string()) {
    reply.reject(prefix + "invalid type: " + found->type_name() + ", expected a string");
    return std::nullopt;
  }
  return found->get<std::string>();
}

// Thrown from the conversion's progress report once the application is
// quitting: the engine unwinds between two pieces of text, removing its
// temporary copy on the way.
struct Quitting {};

// Runs one command to its end, on a worker thread, and answers the call.
void run_command(const shell::App& app, Command command, const nlohmann::json& arguments,
                 const vtproj::Messages& messages, shell::Reply& reply) {
  switch (command) {
    case Command::GetUiMessages:
      return reply.resolve(vtproj::get_ui_messages(messages));
    case Command::ProcessVtprojFile: {
      const std::optional<std::string> path = string_argument(command, arguments, reply);
      if (!path) return;
      vtproj::ConvertOptions options;
      options.background = true;  // the window keeps repainting during a big conversion
      // A stray named pipe must not stall the rest of a batch.
      options.pipe_writer_wait = std::chrono::seconds(10);
      options.on_input_read = [&app](std::uint64_t) {
        if (app.stopping()) throw Quitting{};
      };
      // Tests make the copy take the path of file systems without unnamed
      // files; never set otherwise.
      options.hidden_temporary_output = std::getenv(kHiddenTemporaryOutputVariable) != nullptr;
      try {
        const vtproj::ProcessResult result = vtproj::process_vtproj_file(*path, messages, options);
        return reply.resolve(vtproj::to_json(result));
      } catch (const Quitting&) {
        return reply.reject("the application is quitting");
      }
    }
  }
}

}  // namespace

bool dispatch_command(shell::App& app, shell::Invocation& call) {
  const std::optional<Command> command = page::find_command(call.command);
  if (!command) return false;
  // The setup hook stores the catalogue before the shell takes page calls;
  // it stays until the process ends, so tasks can read it without a lock.
  const vtproj::Messages* messages = app.state<vtproj::Messages>();
  if (!messages) {
    call.reply->reject("the message catalogue is not loaded");
    return true;
  }
  std::shared_ptr<shell::Reply> reply = std::move(call.reply);
  // The application outlives every task: the shell waits for them to end.
  app.spawn([&app, command = *command, arguments = std::move(call.arguments), reply, messages] {
    run_command(app, command, arguments, *messages, *reply);
  });
  return true;
}

}  // namespace app
