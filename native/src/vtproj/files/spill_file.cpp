#include "vtproj/files/spill_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "vtproj/base/byte_sink.h"

namespace vtproj {

int SpillFile::create() {
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string fallback = tmpdir && *tmpdir ? tmpdir : "/tmp";
  fd_ = OwnedFd(::openat(preferred_directory_fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (fd_.valid()) return 0;
  fd_ = OwnedFd(::open(fallback.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (fd_.valid()) return 0;
  // No unnamed files here: a private named one, removed at once.
  std::string pattern = fallback + "/.vtproj-spill-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  fd_ = OwnedFd(fd);
  ::unlink(pattern.c_str());
  return 0;
}

int SpillFile::write(std::string_view text) {
  if (error_ != 0) return error_;
  if (!fd_.valid()) error_ = create();
  if (error_ == 0) error_ = FdSink(fd_.get()).write_all(text.data(), text.size());
  return error_;
}

}  // namespace vtproj
