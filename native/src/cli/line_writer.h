// Writing whole lines to a file descriptor, keeping the first failure.
#pragma once

#include <string_view>

#include "vtproj/base/byte_sink.h"

namespace vtproj::cli {

// Writes straight to the descriptor (no buffering, so lines reach a reading
// script as each file ends). Returns 0 once the text is written or, like the
// other sinks, the errno of the failure (EPIPE when SIGPIPE is ignored,
// ENOSPC on a full disk). The first failure is kept: every later write
// returns it at once without writing, so no line follows a lost one.
class LineWriter {
 public:
  explicit LineWriter(int fd) : sink_(fd) {}
  int write(std::string_view text);
  int error() const { return error_; }

 private:
  FdSink sink_;
  int error_ = 0;
};

}  // namespace vtproj::cli
