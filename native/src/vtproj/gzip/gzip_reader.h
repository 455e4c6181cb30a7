// Streaming reader for a gzip file of one or more members.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "vtproj/gzip/gzip_format.h"

namespace vtproj {

// Where the compressed bytes come from. Returns the number of bytes read
// (0 at the end of the input) or -errno; -EAGAIN when it has no bytes just
// now but will have more (a source that is pushed to, as in the browser).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual long read(char* buffer, std::size_t capacity) = 0;
};

// Reads a file descriptor, retrying interrupted reads. With a `wake_fd`
// (not -1), each read first waits for the input or for `wake_fd` to be
// readable, and answers -ECANCELED for the latter: a pipe whose writer is
// silent cannot hold the reader past a stop.
class FdSource : public ByteSource {
 public:
  explicit FdSource(int fd, int wake_fd = -1) : fd_(fd), wake_fd_(wake_fd) {}
  long read(char* buffer, std::size_t capacity) override;

 private:
  int fd_;
  int wake_fd_;
};

// Decompresses every member of a source, one after another, as one text (as
// gzip does). After a member, input that does not start with the gzip magic
// is ignored and not read further; a member that does start is read in full
// and its faults are the file's. Optional header fields are skipped (the header checksum is
// verified), and the trailer's CRC-32 and length are checked.
class GzipReader {
 public:
  // NeedInput: the source answered -EAGAIN and nothing more could be made;
  // call read() again once it has bytes, and the reading goes on where it
  // stopped.
  enum class Status { Data, End, Failed, NeedInput };

  explicit GzipReader(ByteSource& source);
  ~GzipReader();
  GzipReader(const GzipReader&) = delete;
  GzipReader& operator=(const GzipReader&) = delete;

  // Replaces `out` with the next decompressed bytes (at most `max_bytes`,
  // never empty when Data is returned). End once the trailer has been
  // verified; Failed with error() describing the fault.
  Status read(std::string& out, std::size_t max_bytes);

  const std::string& error() const { return error_; }

 private:
  struct State;
  enum class Next { Member, None, Waiting };
  Next next_member();

  std::unique_ptr<State> state_;
  std::string error_;
};

}  // namespace vtproj
