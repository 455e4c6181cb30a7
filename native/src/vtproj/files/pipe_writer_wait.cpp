#include "vtproj/files/pipe_writer_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "vtproj/base/owned_fd.h"

namespace vtproj {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void throw_errno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Polls `fd` for input for at most `timeout_ms` (-1: no limit). A named
// pipe that never had a writer reports neither input nor a hang-up, so any
// event means a writer has come.
bool poll_for_writer(int fd, int timeout_ms) {
  pollfd entry{fd, POLLIN, 0};
  const int ready = ::poll(&entry, 1, timeout_ms);
  if (ready < 0 && errno != EINTR) throw_errno("poll");
  return ready > 0;
}

// Whether a writer holds the pipe open without having written yet, which
// polling cannot show. tee() duplicates what is queued into a scratch pipe
// without consuming it, so it looks without taking: it answers EAGAIN for an
// empty pipe with a writer and 0 for one without.
bool silent_writer_connected(int fd) {
  int scratch[2];
  if (::pipe2(scratch, O_CLOEXEC | O_NONBLOCK) != 0) throw_errno("pipe2");
  const OwnedFd read_end(scratch[0]);
  const OwnedFd write_end(scratch[1]);
  const ssize_t copied = ::tee(fd, write_end.get(), 1, SPLICE_F_NONBLOCK);
  if (copied > 0) return true;  // it wrote in the meantime
  if (copied == 0) return false;
  if (errno == EAGAIN) return true;
  throw_errno("tee");
}

}  // namespace

PipeWriterWait wait_for_pipe_writer(int fd, std::optional<std::chrono::milliseconds> limit) {
  if (!limit) {
    while (!poll_for_writer(fd, -1)) {
    }
    return PipeWriterWait::Arrived;
  }
  const Clock::time_point deadline = Clock::now() + *limit;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    if (poll_for_writer(fd, static_cast<int>(left.count()))) return PipeWriterWait::Arrived;
  }
  // A writer that came and left between the last poll and now shows as a
  // hang-up on one more look.
  if (silent_writer_connected(fd) || poll_for_writer(fd, 0)) return PipeWriterWait::Arrived;
  return PipeWriterWait::TimedOut;
}

}  // namespace vtproj
