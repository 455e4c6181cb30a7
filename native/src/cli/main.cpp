// vtproj-downgrade: converts project files from the command line with the
// same engine as the desktop application and, by default, the catalogue
// compiled into it.
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "cli/builtin_catalogue.h"
#include "cli/command_line.h"
#include "cli/conversion_run.h"
#include "cli/line_writer.h"
#include "vtproj/base/os_error.h"
#include "vtproj/catalogue/messages.h"

using namespace vtproj::cli;

int main(int argc, char** argv) {
  LineWriter out(STDOUT_FILENO);
  LineWriter err(STDERR_FILENO);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto parsed = parse_command_line(arguments);
  if (!parsed.command_line) {
    if (!parsed.error.empty()) err.write("vtproj-downgrade: " + parsed.error + "\n");
    err.write("Try 'vtproj-downgrade --help' for more information.\n");
    return kExitUsage;
  }
  const CommandLine& line = *parsed.command_line;
  if (line.help || line.version) {
    const std::string text = line.help ? usage_text() : "vtproj-downgrade " VTPROJ_VERSION "\n";
    if (out.write(text) == 0) return kExitAllConverted;
    err.write("vtproj-downgrade: standard output: " + vtproj::describe_os_error(out.error()) + "\n");
    return kExitSomeFailed;
  }

  auto loaded = line.messages_file ? vtproj::load_messages_from_file(*line.messages_file)
                                   : vtproj::load_messages_from_text(builtin_catalogue_text());
  if (const auto* failure = std::get_if<std::string>(&loaded)) {
    err.write(*failure + "\n");
    return kExitNoCatalogue;
  }
  try {
    return run_conversions(line, std::get<vtproj::Messages>(loaded));
  } catch (const std::bad_alloc&) {
    err.write("vtproj-downgrade: " + vtproj::describe_os_error(ENOMEM) + "\n");
    return kExitSomeFailed;
  }
}
