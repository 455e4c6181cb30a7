#include "app/commands.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/folder_listing.h"
#include "app/page_contract.h"
#include "app/running_conversions.h"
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

constexpr char kQuittingText[] = "the application is quitting";

// Converts the file at `path` as one of the running conversions, and answers
// the call: the result record, or a rejection once the conversion stopped.
void convert(const std::string& path, const vtproj::Messages& messages,
             const ConversionSettings& settings, RunningConversions& running,
             shell::Reply& reply) {
  std::optional<RunningConversions::Entry> conversion;
  try {
    conversion.emplace(running);
  } catch (const std::system_error& error) {
    return reply.reject(std::string("the conversion cannot start: ") + error.what());
  }
  vtproj::ConvertOptions options;
  options.background = true;  // the window keeps repainting during a big conversion
  // A stray named pipe must not stall the rest of a batch.
  options.pipe_writer_wait = std::chrono::seconds(10);
  options.stop = &conversion->stop();
  options.hooks.hidden_temporary_output = settings.hidden_temporary_output;
  const vtproj::ProcessResult result = vtproj::process_vtproj_file(path, messages, options);
  if (result.status == vtproj::ProcessStatus::Stopped) return reply.reject(kQuittingText);
  reply.resolve(vtproj::to_json(result));
}

// Runs one command to its end, on a worker thread, and answers the call.
void run_command(const shell::App& app, Command command, const nlohmann::json& arguments,
                 const vtproj::Messages& messages, shell::Reply& reply) {
  switch (command) {
    case Command::GetUiMessages:
      return reply.resolve(vtproj::get_ui_messages(messages));
    case Command::ProcessVtprojFile: {
      const std::optional<std::string> path = string_argument(command, arguments, reply);
      if (!path) return;
      const auto* settings = app.state<ConversionSettings>();
      const auto* running = app.state<SharedRunningConversions>();
      if (!settings || !running) return reply.reject("the commands are not installed");
      return convert(*path, messages, *settings, **running, reply);
    }
    case Command::FindFolderProjects: {
      const std::optional<std::string> path = string_argument(command, arguments, reply);
      if (!path) return;
      return reply.resolve(list_folder_projects(*path));
    }
  }
}

}  // namespace

ConversionSettings conversion_settings_from_environment() {
  return {.hidden_temporary_output = std::getenv(kHiddenTemporaryOutputVariable) != nullptr};
}

void install_commands(shell::App& app, ConversionSettings settings) {
  app.manage(settings);
  auto running = std::make_shared<RunningConversions>();
  app.manage(SharedRunningConversions(running));
  app.on_stopping([running] { running->close(); });
}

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
