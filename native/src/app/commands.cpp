#include "app/commands.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/conversion_progress.h"
#include "app/folder_listing.h"
#include "app/page_contract.h"
#include "app/quit_question.h"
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
constexpr char kStoppedText[] = "the conversion was stopped";

using SharedEntry = std::shared_ptr<RunningConversions::Entry>;

// The size of the file at `path`, when it is a regular file: what its
// progress is measured against.
std::optional<std::uint64_t> regular_file_size(const std::string& path) {
  struct stat info {};
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &info) != 0 ||
      !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(info.st_size);
}

// Converts the file at `path` as the running conversion `conversion`,
// telling the page how far it has read, and answers the call: the result
// record, or a rejection once the conversion stopped.
void convert(shell::App& app, const std::string& path, const vtproj::Messages& messages,
             const ConversionSettings& settings, const RunningConversions::Entry& conversion,
             shell::Reply& reply) {
  vtproj::ConvertOptions options;
  options.background = true;  // the window keeps repainting during a big conversion
  // A stray named pipe must not stall the rest of a batch.
  options.pipe_writer_wait = std::chrono::seconds(10);
  options.stop = &conversion.stop();
  options.hooks.hidden_temporary_output = settings.hidden_temporary_output;
  const auto progress = ConversionProgress::create(app, path, regular_file_size(path));
  options.on_input_read = [&progress](std::uint64_t bytes) { progress->read(bytes); };
  options.on_waiting_for_writer = [&progress] { progress->waiting_for_writer(); };
  const vtproj::ProcessResult result = vtproj::process_vtproj_file(path, messages, options);
  progress->finish();
  if (result.status == vtproj::ProcessStatus::Stopped) {
    return reply.reject(app.stopping() ? kQuittingText : kStoppedText);
  }
  reply.resolve(vtproj::to_json(result));
}

// Runs one command to its end, on a worker thread, and answers the call.
// A conversion was registered as running when the call came in.
void run_command(shell::App& app, Command command, const nlohmann::json& arguments,
                 const vtproj::Messages& messages, const SharedEntry& conversion,
                 shell::Reply& reply) {
  switch (command) {
    case Command::GetUiMessages:
      return reply.resolve(vtproj::get_ui_messages(messages));
    case Command::ProcessVtprojFile: {
      const std::optional<std::string> path = string_argument(command, arguments, reply);
      if (!path) return;
      const auto* settings = app.state<ConversionSettings>();
      if (!settings || !conversion) return reply.reject("the commands are not installed");
      return convert(app, *path, messages, *settings, *conversion, reply);
    }
    case Command::FindFolderProjects: {
      const std::optional<std::string> path = string_argument(command, arguments, reply);
      if (!path) return;
      return reply.resolve(list_folder_projects(*path));
    }
    case Command::StopConversions:
    case Command::BatchStarted:
    case Command::BatchEnded:
      break;  // answered on the main thread
  }
  reply.resolve("null");
}

// The commands about the page's batch are answered at once, on the main
// thread, in the order the page sent them: a Stop reaches every conversion
// the page had asked for before it. Returns false for any other command.
bool answer_batch_command(shell::App& app, Command command, shell::Reply& reply) {
  const auto* running = app.state<SharedRunningConversions>();
  const auto* batch = app.state<SharedBatchState>();
  switch (command) {
    case Command::StopConversions:
      if (running) (*running)->stop_all();
      break;
    case Command::BatchStarted:
    case Command::BatchEnded:
      if (batch) (*batch)->running.store(command == Command::BatchStarted);
      break;
    case Command::GetUiMessages:
      // A page that loads its texts has no batch under way (a reload ended it).
      if (batch) (*batch)->running.store(false);
      return false;
    case Command::ProcessVtprojFile:
    case Command::FindFolderProjects:
      return false;
  }
  reply.resolve("null");
  return true;
}

// Registers a conversion as running, on the main thread, before its task
// starts; rejects the call and returns nothing when it cannot be.
std::optional<SharedEntry> register_conversion(shell::App& app, shell::Reply& reply) {
  const auto* running = app.state<SharedRunningConversions>();
  if (!running) return SharedEntry();
  try {
    return std::make_shared<RunningConversions::Entry>(**running);
  } catch (const std::system_error& error) {
    reply.reject(std::string("the conversion cannot start: ") + error.what());
    return std::nullopt;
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
  app.manage(std::make_shared<BatchState>());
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
  if (answer_batch_command(app, *command, *call.reply)) return true;
  SharedEntry conversion;
  if (*command == Command::ProcessVtprojFile) {
    auto registered = register_conversion(app, *call.reply);
    if (!registered) return true;
    conversion = std::move(*registered);
  }
  std::shared_ptr<shell::Reply> reply = std::move(call.reply);
  // The application outlives every task: the shell waits for them to end.
  app.spawn([&app, command = *command, arguments = std::move(call.arguments), reply, messages,
             conversion] { run_command(app, command, arguments, *messages, conversion, *reply); });
  return true;
}

}  // namespace app
