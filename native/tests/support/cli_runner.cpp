#include "support/cli_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace vtproj::testing {

namespace {

[[noreturn]] void exec_cli(const CliCall& call) {
  std::vector<char*> argv{const_cast<char*>(call.program.c_str())};
  for (const auto& argument : call.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ::execv(call.program.c_str(), argv.data());
  ::_exit(127);
}

}  // namespace

CliRun run_cli(const CliCall& call) {
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    return {};
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(call.cwd.c_str()) != 0) ::_exit(127);
    if (call.as_nobody && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(127);
    }
    ::dup2(in[0], 0);
    ::dup2(err[1], 2);
    if (!call.stdout_file.empty()) {
      const int fd = ::open(call.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) ::_exit(127);
      ::dup2(fd, 1);
    } else if (call.stdout_closed_pipe) {
      int closed[2];
      if (::pipe(closed) != 0) ::_exit(127);
      ::close(closed[0]);
      ::dup2(closed[1], 1);
      ::signal(SIGPIPE, SIG_IGN);  // an ignored signal stays ignored across exec
    } else {
      ::dup2(out[1], 1);
    }
    exec_cli(call);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // Small inputs only: they fit in the pipe's buffer.
  if (!call.stdin_text.empty()) {
    const ssize_t ignored = ::write(in[1], call.stdin_text.data(), call.stdin_text.size());
    (void)ignored;
  }
  ::close(in[1]);

  CliRun run;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(call.hang_guard_seconds);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&run.out, &run.err};
  int open_streams = 2;
  while (open_streams > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_streams;
      }
    }
  }
  for (const auto& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exit_status = !run.timed_out && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace vtproj::testing
