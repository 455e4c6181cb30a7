#include "vtproj/output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace vtproj {

namespace {

std::string temporary_name(unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  const auto ticks = static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  char name[96];
  std::snprintf(name, sizeof name, ".vtproj-downgrade-%d-%llx-%u-%u.tmp",
                static_cast<int>(getpid()), ticks & 0xffffffffffULL, counter.fetch_add(1),
                attempt);
  return name;
}

}  // namespace

PendingOutputFile::~PendingOutputFile() { discard(); }

int PendingOutputFile::create(const std::string& directory) {
  discard();
  const std::string prefix =
      directory.empty() ? std::string() : (directory.back() == '/' ? directory : directory + "/");
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string path = prefix + temporary_name(attempt);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      fd_ = fd;
      temporary_path_ = std::move(path);
      published_ = false;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int PendingOutputFile::sync() {
  while (::fsync(fd_) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int PendingOutputFile::publish(const std::string& final_path) {
  if (fd_ >= 0) {
    ::close(fd_);  // the contents are already on disk; a close error changes nothing
    fd_ = -1;
  }
  if (::renameat2(AT_FDCWD, temporary_path_.c_str(), AT_FDCWD, final_path.c_str(),
                  RENAME_NOREPLACE) == 0) {
    published_ = true;
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  // File systems without a no-replace rename: a hard link fails on any
  // existing name just the same.
  if (::link(temporary_path_.c_str(), final_path.c_str()) != 0) return errno;
  published_ = true;
  ::unlink(temporary_path_.c_str());
  return 0;
}

void PendingOutputFile::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!published_ && !temporary_path_.empty()) ::unlink(temporary_path_.c_str());
  temporary_path_.clear();
}

}  // namespace vtproj
