// An unnamed temporary file that keeps text for a second reading, for inputs
// that cannot be read twice (a pipe, a device).
#pragma once

#include <string_view>

#include "vtproj/base/owned_fd.h"
#include "vtproj/base/text_sink.h"

namespace vtproj {

// Created on the first write: unnamed (O_TMPFILE) in the preferred folder
// (the output's, open as a descriptor that must outlive this object: where
// the user has room), else in $TMPDIR or /tmp; where unnamed files are not
// supported, a named one is removed right after it is created. Nothing is
// ever left behind.
class SpillFile : public TextSink {
 public:
  explicit SpillFile(int preferred_directory_fd) : preferred_directory_fd_(preferred_directory_fd) {}

  int write(std::string_view text) override;
  // 0, or the errno of the first failure to create or write the file.
  int error() const { return error_; }
  // Whether that failure came when the file was created (else it was a write).
  bool failed_to_create() const { return error_ != 0 && !fd_.valid(); }
  // The file's descriptor (-1 when nothing was written), to read it back.
  int fd() const { return fd_.get(); }

 private:
  int create();

  int preferred_directory_fd_;
  OwnedFd fd_;
  int error_ = 0;
};

}  // namespace vtproj
