#include "cli/command_line.h"

#include <charconv>

namespace vtproj::cli {

namespace {

// "--name=value" or "--name value"; advances `index` past a separate value.
std::optional<std::string> option_value(const std::vector<std::string>& arguments,
                                        std::size_t& index, const std::string& name) {
  const std::string& argument = arguments[index];
  if (argument.size() > name.size() && argument.compare(0, name.size(), name) == 0 &&
      argument[name.size()] == '=') {
    return argument.substr(name.size() + 1);
  }
  if (index + 1 >= arguments.size()) return std::nullopt;
  return arguments[++index];
}

bool is_option(const std::string& argument, const std::string& name) {
  return argument == name || argument.rfind(name + "=", 0) == 0;
}

}  // namespace

ParseOutcome parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool only_paths = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (only_paths || argument.empty() || argument[0] != '-' || argument == "-") {
      line.paths.push_back(argument);
    } else if (argument == "--") {
      only_paths = true;
    } else if (argument == "--json") {
      line.json = true;
    } else if (argument == "--help" || argument == "-h") {
      line.help = true;
    } else if (argument == "--version" || argument == "-V") {
      line.version = true;
    } else if (is_option(argument, "--messages")) {
      auto value = option_value(arguments, i, "--messages");
      if (!value || value->empty()) return {std::nullopt, "--messages needs a FILE"};
      line.messages_file = std::move(*value);
    } else if (is_option(argument, "--threads")) {
      auto value = option_value(arguments, i, "--threads");
      unsigned threads = 0;
      const char* end = value ? value->data() + value->size() : nullptr;
      if (!value || value->empty() ||
          std::from_chars(value->data(), end, threads).ptr != end || threads == 0 ||
          threads > 1024) {
        return {std::nullopt, "--threads needs a whole number from 1 to 1024"};
      }
      line.threads = threads;
    } else {
      return {std::nullopt, "unknown option '" + argument + "'"};
    }
  }
  if (!line.help && !line.version && line.paths.empty()) {
    return {std::nullopt, "no project file given"};
  }
  return {std::move(line), {}};
}

std::string usage_text() {
  return "Usage: vtproj-downgrade [OPTIONS] [--] PATH...\n"
         "\n"
         "Converts project files of format version 44 into copies of version 43,\n"
         "written beside each input as <name>_fixed.vtproj. Input files are never\n"
         "changed and existing files are never replaced.\n"
         "\n"
         "Options:\n"
         "  --json            print one JSON result object per PATH\n"
         "  --messages FILE   use this message catalogue instead of the installed one\n"
         "  --threads N       compress with N threads (default: one per processor)\n"
         "  -h, --help        show this help and exit\n"
         "  -V, --version     show the version and exit\n"
         "  --                treat every later argument as a PATH\n"
         "\n"
         "Exit status: 0 when every file was converted or needed no conversion,\n"
         "1 when any file failed, 2 for a usage error, 101 when the message\n"
         "catalogue cannot be loaded.\n";
}

}  // namespace vtproj::cli
