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

enum class Polled { Nothing, Writer, Woken };

// Polls `fd` for input for at most `timeout_ms` (-1: no limit), and
// `wake_fd` beside it. A named pipe that never had a writer reports neither
// input nor a hang-up, so any event on it means a writer has come.
Polled poll_for_writer(int fd, int timeout_ms, int wake_fd) {
  pollfd entries[2] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  const int ready = ::poll(entries, wake_fd >= 0 ? 2 : 1, timeout_ms);
  if (ready < 0 && errno != EINTR) throw_errno("poll");
  if (ready <= 0) return Polled::Nothing;
  if (wake_fd >= 0 && entries[1].revents != 0) return Polled::Woken;
  return entries[0].revents != 0 ? Polled::Writer : Polled::Nothing;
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

PipeWriterWait wait_for_pipe_writer(int fd, std::optional<std::chrono::milliseconds> limit,
                                    int wake_fd) {
  const auto outcome = [](Polled polled) {
    return polled == Polled::Woken ? PipeWriterWait::Woken : PipeWriterWait::Arrived;
  };
  if (!limit) {
    for (;;) {
      if (const Polled polled = poll_for_writer(fd, -1, wake_fd); polled != Polled::Nothing) {
        return outcome(polled);
      }
    }
  }
  const Clock::time_point deadline = Clock::now() + *limit;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    if (const Polled polled = poll_for_writer(fd, static_cast<int>(left.count()), wake_fd);
        polled != Polled::Nothing) {
      return outcome(polled);
    }
  }
  // A writer that came and left between the last poll and now shows as a
  // hang-up on one more look.
  if (silent_writer_connected(fd) || poll_for_writer(fd, 0, -1) == Polled::Writer) {
    return PipeWriterWait::Arrived;
  }
  return PipeWriterWait::TimedOut;
}

}  // namespace vtproj
