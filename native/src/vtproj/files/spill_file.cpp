#include "vtproj/files/spill_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "vtproj/base/byte_sink.h"

namespace vtproj {

SpillFile::~SpillFile() {
  if (fd_ >= 0) ::close(fd_);
}

int SpillFile::create() {
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string fallback = tmpdir && *tmpdir ? tmpdir : "/tmp";
  for (const std::string& directory :
       {preferred_directory_.empty() ? std::string(".") : preferred_directory_, fallback}) {
    fd_ = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0) return 0;
  }
  // No unnamed files here: a private named one, removed at once.
  std::string pattern = fallback + "/.vtproj-spill-XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) return errno;
  ::unlink(pattern.c_str());
  return 0;
}

bool SpillFile::write(std::string_view text) {
  if (error_ != 0) return false;
  if (fd_ < 0) error_ = create();
  if (error_ == 0) error_ = FdSink(fd_).write_all(text.data(), text.size());
  return error_ == 0;
}

}  // namespace vtproj
