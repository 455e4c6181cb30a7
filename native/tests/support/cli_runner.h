// Runs the built vtproj-downgrade in a child process with chosen standard
// streams, and collects what it prints and returns.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vtproj::testing {

struct CliCall {
  std::vector<std::string> arguments;
  std::filesystem::path cwd = ".";
  std::filesystem::path program = VTPROJ_CLI_PATH;
  std::string stdin_text;              // fed through a pipe
  std::filesystem::path stdout_file;   // when set, standard output goes there
  bool stdout_closed_pipe = false;     // a pipe whose reader is gone, SIGPIPE ignored
  int hang_guard_seconds = 60;         // killed after this long
  bool as_nobody = false;              // when run as root: run as "nobody"
};

struct CliRun {
  int exit_status = -1;  // -1 when killed or not run
  bool timed_out = false;
  std::string out;
  std::string err;
};

CliRun run_cli(const CliCall& call);

}  // namespace vtproj::testing
