/*
 * Hands text to write(2) piece by piece until none is left, going on after short writes and EINTR.
 */
#include "cli/line_writer.h"

#include <unistd.h>

#include <cerrno>

namespace vtproj::cli {

bool LineWriter::write(std::string_view text) {
  while (error_ == 0 && !text.empty()) {
    const ssize_t written = ::write(fd_, text.data(), text.size());
    if (written > 0) {
      text.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno != EINTR) {
      error_ = errno;
    } else if (written == 0) {
      // Without an error here, a zero-byte result would repeat the loop endlessly.
      error_ = EIO;
    }
  }
  return error_ == 0;
}

}  // namespace vtproj::cli
