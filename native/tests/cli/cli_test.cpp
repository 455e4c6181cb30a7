// Runs the built vtproj-downgrade and checks what it prints and returns.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_messages.h"
#include "vtproj/conversion_fixture.h"

namespace vtproj {
namespace {

struct CliRun {
  int exit_status = -1;
  std::string out;
  std::string err;
};

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  return text;
}

CliRun run_cli(const std::vector<std::string>& arguments, const std::filesystem::path& cwd) {
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(err[0]);
    std::vector<char*> argv{const_cast<char*>(VTPROJ_CLI_PATH)};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(VTPROJ_CLI_PATH, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  CliRun run;
  run.out = read_all(out[0]);  // the outputs here stay far below a pipe's buffer
  run.err = read_all(err[0]);
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class CommandLineTest : public testing::ConversionTest {
 protected:
  CliRun run(const std::vector<std::string>& arguments) { return run_cli(arguments, dir_); }
  void make_projects() {
    write_project("new.vtproj", "<Project Version=\"44\"></Project>");
    write_project("old.vtproj", "<Project Version=\"43\"></Project>");
  }
};

struct UsageCase {
  std::vector<std::string> arguments;
  int exit_status;
  std::string stream_start;  // what stdout (status 0) or stderr begins with
};

TEST_F(CommandLineTest, UsageAndCatalogueProblems) {
  write("broken.toml", "[errors]\nfile_not_exists = 1\n");
  const std::vector<UsageCase> cases = {
      {{}, 2, "vtproj-downgrade: no project file given"},
      {{"--frobnicate", "x.vtproj"}, 2, "vtproj-downgrade: unknown option '--frobnicate'"},
      {{"x.vtproj", "--messages"}, 2, "vtproj-downgrade: --messages needs a FILE"},
      {{"--threads", "0", "x.vtproj"}, 2, "vtproj-downgrade: --threads needs"},
      {{"--json"}, 2, "vtproj-downgrade: no project file given"},
      {{"--help"}, 0, "Usage: vtproj-downgrade"},
      {{"--version"}, 0, "vtproj-downgrade " VTPROJ_VERSION "\n"},
      {{"--messages", "missing.toml", "x.vtproj"}, 101, "CRITICAL ERROR: Failed to read messages.toml: "},
      {{"--messages", "broken.toml", "x.vtproj"}, 101, "CRITICAL ERROR: Failed to parse messages.toml: "},
  };
  for (const auto& c : cases) {
    const CliRun result = run(c.arguments);
    const std::string& stream = c.exit_status == 0 ? result.out : result.err;
    EXPECT_EQ(result.exit_status, c.exit_status) << c.stream_start;
    EXPECT_EQ(stream.substr(0, c.stream_start.size()), c.stream_start);
    if (c.exit_status != 0) {
      EXPECT_EQ(result.out, "") << c.stream_start;
    }
  }
}

TEST_F(CommandLineTest, JsonLinesAreTheCommandsRepliesInOrder) {
  make_projects();
  const CliRun result = run({"--json", "new.vtproj", "old.vtproj", "missing.vtproj"});
  EXPECT_EQ(result.exit_status, 1);
  const auto& m = messages();
  const std::string expected =
      to_json(ProcessResult::fixed(m.success.fixed + ": new_fixed.vtproj", "new_fixed.vtproj")) + "\n" +
      to_json(ProcessResult::already_fixed(m.success.already_fixed)) + "\n" +
      to_json(ProcessResult::error(m.errors.file_not_exists)) + "\n";
  EXPECT_EQ(result.out, expected);
  EXPECT_TRUE(std::filesystem::exists(path("new_fixed.vtproj")));
}

TEST_F(CommandLineTest, ExitsZeroWhenNothingFailed) {
  make_projects();
  const CliRun result = run({"--threads", "2", "old.vtproj", "new.vtproj"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "already_fixed: old.vtproj: " + messages().success.already_fixed + "\n" +
                            "fixed: new.vtproj: " + messages().success.fixed +
                            ": new_fixed.vtproj [output: new_fixed.vtproj]\n");
}

TEST_F(CommandLineTest, PathsAfterDoubleDashMayLookLikeOptions) {
  write_project("-x.vtproj", "<Project Version=\"44\"></Project>");
  const CliRun result = run({"--json", "--", "-x.vtproj"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(std::filesystem::exists(path("-x_fixed.vtproj")));
}

TEST_F(CommandLineTest, ExplicitCatalogueProvidesTheTexts) {
  std::ifstream in(VTPROJ_SOURCE_DIR "/resources/messages.toml");
  std::string toml((std::istreambuf_iterator<char>(in)), {});
  const std::string key = "file_not_exists = ";
  const auto line = toml.find(key);
  ASSERT_NE(line, std::string::npos);
  toml.replace(line, toml.find('\n', line) - line, key + "\"Nicht gefunden\"");
  write("custom.toml", toml);
  const CliRun result = run({"--json", "--messages", "custom.toml", "gone.vtproj"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.out, "{\"status\":\"error\",\"message\":\"Nicht gefunden\"}\n");
}

}  // namespace
}  // namespace vtproj
