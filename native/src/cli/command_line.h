// The command line of vtproj-downgrade.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vtproj::cli {

struct CommandLine {
  bool json = false;
  bool help = false;
  bool version = false;
  std::optional<std::string> messages_file;
  unsigned threads = 0;  // 0: one per processor
  std::vector<std::string> paths;
};

// Either the parsed command line or a usage error text.
struct ParseOutcome {
  std::optional<CommandLine> command_line;
  std::string error;
};

ParseOutcome parse_command_line(const std::vector<std::string>& arguments);

std::string usage_text();

}  // namespace vtproj::cli
