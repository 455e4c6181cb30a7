#include "support/pipe_writer.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace vtproj::testing {

namespace {

// Opens `path` for writing once a reader holds it: until then a
// non-blocking open for writing fails with ENXIO.
int open_when_reader_arrives(const std::string& path, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 || errno != ENXIO || std::chrono::steady_clock::now() > deadline) return fd;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

bool blocked_in_poll(pid_t tid) {
  std::ifstream syscall("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  syscall >> number;
  return number == SYS_poll || number == SYS_ppoll;
}

PipeWriter::~PipeWriter() { finish(); }

void PipeWriter::write(std::vector<std::string_view> pieces, std::function<void()> reader_arrived) {
  thread_ = std::thread([this, pieces = std::move(pieces), reader_arrived = std::move(reader_arrived)] {
    write_all(pieces, reader_arrived);
  });
}

std::string PipeWriter::finish() {
  if (thread_.joinable()) thread_.join();
  return failure_;
}

void PipeWriter::write_all(const std::vector<std::string_view>& pieces,
                           const std::function<void()>& reader_arrived) {
  // A reader that leaves early is a failure to report, not a reason to die.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);

  const int fd = open_when_reader_arrives(path_, patience_);
  if (fd < 0) {
    failure_ = errno == ENXIO ? "no reader opened " + path_ + " within " +
                                    std::to_string(patience_.count()) + " ms"
                              : "cannot open " + path_ + ": " + std::strerror(errno);
    return;
  }
  if (reader_arrived) reader_arrived();
  for (std::string_view piece : pieces) {
    while (failure_.empty() && !piece.empty()) {
      const ssize_t wrote = ::write(fd, piece.data(), piece.size());
      if (wrote > 0) {
        piece.remove_prefix(static_cast<std::size_t>(wrote));
        continue;
      }
      if (wrote < 0 && errno != EAGAIN && errno != EINTR) {
        failure_ = std::string("writing to the pipe failed: ") + std::strerror(errno);
        break;
      }
      pollfd entry{fd, POLLOUT, 0};
      if (::poll(&entry, 1, static_cast<int>(patience_.count())) == 0) {
        failure_ = "the reader took nothing from the pipe for " +
                   std::to_string(patience_.count()) + " ms";
      }
    }
  }
  // Closing is the end of the text for the reader.
  ::close(fd);
}

}  // namespace vtproj::testing
