// A scratch folder with project files, and vtproj-downgrade run inside it.
#pragma once

#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "vtproj/conversion_fixture.h"

namespace vtproj::testing {

// A run's arguments and what it must end with.
struct ExpectedRun {
  std::vector<std::string> arguments;
  int exit_status;
  std::string out;
  std::string err;
};

// Runs vtproj-downgrade with the scratch folder as its working directory, so relative names mean
// the same file to the write helpers and to the program. write_new() makes a version 44 project,
// which gets converted; write_old() makes version 43, which is already openable.
class CommandLineTest : public ConversionTest {
 protected:
  CliRun run(const std::vector<std::string>& arguments, std::string stdin_text = {}) const {
    CliCall call;
    call.arguments = arguments;
    call.cwd = dir_;
    call.stdin_text = std::move(stdin_text);
    return run_cli(call);
  }
  void write_new(const std::string& name) const {
    write_project(name, "<Project Version=\"44\"></Project>");
  }
  void write_old(const std::string& name) const {
    write_project(name, "<Project Version=\"43\"></Project>");
  }
  std::string fixed_message(const std::string& output) const {
    return messages().success.fixed + ": " + output;
  }
};

}  // namespace vtproj::testing
