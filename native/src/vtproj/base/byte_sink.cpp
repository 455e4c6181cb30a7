/*
 * Repeats write until the whole buffer is out.
 */
#include "vtproj/base/byte_sink.h"

#include <unistd.h>

#include <cerrno>

namespace vtproj {

int FdSink::write_all(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // No progress and no errno to report: trying again could loop forever.
    if (written == 0) return EIO;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace vtproj
