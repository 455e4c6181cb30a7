// The progress line: its text, and the line itself on a real terminal.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "cli/cli_fixture.h"
#include "cli/progress_line.h"

namespace vtproj {
namespace {

using testing::CommandLineTest;

TEST(ProgressText, ShowsReadOfTotalRateAndTimeLeft) {
  struct Case {
    std::uint64_t bytes;
    std::optional<std::uint64_t> total;
    double seconds;
    std::string text;
  };
  const std::uint64_t MiB = 1024 * 1024;
  const std::vector<Case> cases = {
      {0, 100 * MiB, 1.0, "0 B of 100.0 MiB (0%): f.vtproj"},
      {25 * MiB, 100 * MiB, 2.0, "25.0 MiB of 100.0 MiB (25%), 12.5 MiB/s, 6 s left: f.vtproj"},
      {1 * MiB, 1024 * MiB, 1.0, "1.0 MiB of 1.0 GiB (0%), 1.0 MiB/s, 17 min 3 s left: f.vtproj"},
      {512, 1024 * 1024 * MiB, 4.0, "512 B of 1.0 TiB (0%), 128 B/s, 2386092 h 56 min left: f.vtproj"},
      {100 * MiB, 100 * MiB, 4.0, "100.0 MiB of 100.0 MiB (100%), 25.0 MiB/s: f.vtproj"},
      {3 * MiB / 2, std::nullopt, 1.5, "1.5 MiB read, 1.0 MiB/s: f.vtproj"},
      {0, std::nullopt, 1.0, "0 B read: f.vtproj"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vtproj::cli::progress_text(c.bytes, c.total, c.seconds, "f.vtproj"), c.text);
  }
}

TEST(ProgressText, FitsTheTerminalByCharacters) {
  EXPECT_EQ(vtproj::cli::fit_to_columns("abcdef", 4), "abcd");
  EXPECT_EQ(vtproj::cli::fit_to_columns("abc", 4), "abc");
  EXPECT_EQ(vtproj::cli::fit_to_columns("Gr\xc3\xb6\xc3\x9f" "e", 4), "Gr\xc3\xb6\xc3\x9f");
}

// What a terminal received, and the run's other outcomes.
struct TerminalRun {
  std::string terminal;  // standard error, a pseudo-terminal
  std::string out;       // standard output, a pipe
  int exit_status = -1;
};

// Reads the terminal until `until` appears in it, or until the program
// closes it when `until` is empty; false when the hang guard ran out first.
bool read_terminal(int master, std::string& text, const std::string& until) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (until.empty() || text.find(until) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{master, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) return until.empty();  // EIO once the program has closed it
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

class ProgressTest : public CommandLineTest {
 protected:
  // A program running on the project held in a named pipe, standard error
  // on a pseudo-terminal. The pipe gives nothing until finish() writes the
  // project, so the file takes as long as the test needs.
  struct Started {
    pid_t pid = -1;
    int master = -1;   // the terminal
    int pipe_fd = -1;  // the pipe's writing end
    int out = -1;      // standard output
    TerminalRun run;
  };

  Started start(std::vector<std::string> arguments, const std::string& pipe_name) {
    Started started;
    EXPECT_EQ(::mkfifo(path(pipe_name).c_str(), 0600), 0);
    // Held open for writing, so the program's reads wait instead of ending.
    started.pipe_fd = ::open(path(pipe_name).c_str(), O_RDWR | O_CLOEXEC);
    int out[2];
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 24;
    started.pid = ::forkpty(&started.master, nullptr, nullptr, &size);
    if (started.pid == 0) {
      if (::chdir(dir_.c_str()) != 0) ::_exit(127);
      ::dup2(out[1], 1);
      arguments.insert(arguments.begin(), VTPROJ_CLI_PATH);
      std::vector<char*> argv;
      for (auto& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      ::execv(VTPROJ_CLI_PATH, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    started.out = out[0];
    return started;
  }

  // Gives the program its project and collects what it printed until it ended.
  static TerminalRun finish(Started& started) {
    const std::string project = testing::gzip_member("<Project Version=\"44\">" +
                                                     std::string(300'000, 'x') + "</Project>");
    EXPECT_EQ(::write(started.pipe_fd, project.data(), project.size()),
              static_cast<ssize_t>(project.size()));
    ::close(started.pipe_fd);
    TerminalRun& run = started.run;
    EXPECT_TRUE(read_terminal(started.master, run.terminal, ""));
    ::close(started.master);
    char buffer[4096];
    for (ssize_t got; (got = ::read(started.out, buffer, sizeof buffer)) > 0;) run.out.append(buffer, got);
    ::close(started.out);
    int status = 0;
    ::waitpid(started.pid, &status, 0);
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  static std::string progress_line_of(const std::string& name) { return "0 B read: " + name + "\x1b[K"; }
};

TEST_F(ProgressTest, SlowFileShowsALineOnTheTerminalAndClearsIt) {
  Started started = start({"big.vtproj"}, "big.vtproj");
  EXPECT_TRUE(read_terminal(started.master, started.run.terminal, progress_line_of("big.vtproj")))
      << started.run.terminal;
  const TerminalRun run = finish(started);
  EXPECT_EQ(run.exit_status, 0) << run.terminal;
  EXPECT_EQ(run.terminal.substr(0, 1), "\r");
  // The last thing on the terminal clears the line; nothing else was said.
  EXPECT_EQ(run.terminal.substr(run.terminal.size() - 4), "\r\x1b[K");
  EXPECT_EQ(run.terminal.find('\n'), std::string::npos) << run.terminal;
  EXPECT_EQ(run.out, "big.vtproj: " + fixed_message("big_fixed.vtproj") + "\n");
}

// The silent run starts first and a run with the line second, both held on
// their pipes: once the second one's line is on its terminal, the first has
// waited longer than that, so its line would be there too.
TEST_F(ProgressTest, NoLineWhenQuietOrJson) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--quiet", "silent.vtproj"}, {"--json", "silent.vtproj"}}) {
    SCOPED_TRACE(arguments[0]);
    Started silent = start(arguments, "silent.vtproj");
    Started shown = start({"shown.vtproj"}, "shown.vtproj");
    EXPECT_TRUE(read_terminal(shown.master, shown.run.terminal, progress_line_of("shown.vtproj")))
        << shown.run.terminal;
    EXPECT_EQ(finish(shown).exit_status, 0);
    const TerminalRun run = finish(silent);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.terminal, "");
    for (const char* name : {"silent.vtproj", "silent_fixed.vtproj", "shown.vtproj", "shown_fixed.vtproj"}) {
      std::filesystem::remove(path(name));
    }
  }
}

}  // namespace
}  // namespace vtproj
