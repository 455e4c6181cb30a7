// Writing whole lines to a file descriptor, keeping the first failure.
#pragma once

#include <string_view>

namespace vtproj::cli {

// Writes straight to the descriptor (no buffering, so lines reach a reading
// script as each file ends). After a failed write every later write fails at
// once; error() holds the errno of the first failure (EPIPE when SIGPIPE is
// ignored, ENOSPC on a full disk).
class LineWriter {
 public:
  explicit LineWriter(int fd) : fd_(fd) {}
  bool write(std::string_view text);
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

}  // namespace vtproj::cli
