// vtproj-downgrade: converts project files from the command line with the
// same engine and message catalogue as the desktop application.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "vtproj/executable_resource_locator.h"
#include "vtproj/messages.h"
#include "vtproj/process.h"

namespace {

constexpr int kExitAllConverted = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoCatalogue = 101;

std::string readable_line(const std::string& path, const vtproj::ProcessResult& result) {
  std::string line = std::string(vtproj::status_name(result.status)) + ": " + path + ": " +
                     result.message;
  if (result.output_path) line += " [output: " + *result.output_path + "]";
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto parsed = vtproj::cli::parse_command_line(arguments);
  if (!parsed.command_line) {
    std::cerr << "vtproj-downgrade: " << parsed.error << "\n"
              << "Try 'vtproj-downgrade --help' for more information.\n";
    return kExitUsage;
  }
  const auto& line = *parsed.command_line;
  if (line.help) {
    std::cout << vtproj::cli::usage_text();
    return kExitAllConverted;
  }
  if (line.version) {
    std::cout << "vtproj-downgrade " << VTPROJ_VERSION << "\n";
    return kExitAllConverted;
  }

  auto loaded = line.messages_file
                    ? vtproj::load_messages_from_file(*line.messages_file)
                    : vtproj::load_messages(vtproj::ExecutableResourceLocator{});
  if (const auto* failure = std::get_if<std::string>(&loaded)) {
    std::cerr << *failure << "\n";
    return kExitNoCatalogue;
  }
  const auto& messages = std::get<vtproj::Messages>(loaded);

  vtproj::ConvertOptions options;
  options.threads = line.threads;
  int status = kExitAllConverted;
  for (const auto& path : line.paths) {
    const auto result = vtproj::process_vtproj_file(path, messages, options);
    if (result.status == vtproj::ProcessStatus::Error) status = kExitSomeFailed;
    std::cout << (line.json ? vtproj::to_json(result) : readable_line(path, result)) << std::endl;
  }
  return status;
}
