// The command line of vtproj-downgrade: options (those of option_table.h)
// and paths, parsed with getopt_long (bundled short options, --opt=value,
// unambiguous prefixes).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vtproj::cli {

struct CommandLine {
  bool json = false;
  bool quiet = false;
  bool recursive = false;
  bool skip_existing = false;  // a file whose copy is already there is skipped, not failed
  bool null_separated_lists = false;  // -0: --files-from lists are NUL-separated
  bool help = false;
  bool version = false;
  std::optional<std::string> messages_file;
  std::vector<std::string> path_lists;  // --files-from FILE ("-": standard input)
  unsigned threads = 0;                 // 0: one per processor
  std::vector<std::string> paths;
};

// Either the parsed command line or a usage error text. getopt_long reports
// unknown, ambiguous and incomplete options itself on standard error; the
// error text is then empty.
struct ParseOutcome {
  std::optional<CommandLine> command_line;
  std::string error;
};

ParseOutcome parse_command_line(const std::vector<std::string>& arguments);

std::string usage_text();

}  // namespace vtproj::cli
