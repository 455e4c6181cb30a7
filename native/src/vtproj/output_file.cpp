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

// What old kernels and file systems without unnamed files answer.
bool unnamed_files_unsupported(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Makes a new entry in `directory` survive a crash. Best effort: the file
// itself is already on disk and published, so a failure here changes nothing
// the caller could act on.
void sync_directory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

PendingOutputFile::~PendingOutputFile() { discard(); }

int PendingOutputFile::create(const std::string& directory) {
  discard();
  published_ = false;
  directory_ = directory.empty() ? std::string(".") : directory;
  if (naming_ == Naming::UnnamedWhenSupported) {
    const int error = create_unnamed(directory_);
    if (!unnamed_files_unsupported(error)) return error;
  }
  return create_hidden(directory_);
}

int PendingOutputFile::create_unnamed(const std::string& directory) {
  // Without O_EXCL so that the file can be given a name later.
  const int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  fd_ = fd;
  return 0;
}

int PendingOutputFile::create_hidden(const std::string& directory) {
  const std::string prefix = directory.back() == '/' ? directory : directory + "/";
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string path = prefix + temporary_name(attempt);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      fd_ = fd;
      temporary_path_ = std::move(path);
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
  const int error =
      temporary_path_.empty() ? link_unnamed(final_path) : rename_hidden(final_path);
  close_fd();  // the contents are already on disk; a close error changes nothing
  if (error != 0) return error;
  published_ = true;
  temporary_path_.clear();
  sync_directory(directory_);
  return 0;
}

// Links the open unnamed file through its /proc entry, which needs no
// privilege, unlike linking the descriptor itself.
int PendingOutputFile::link_unnamed(const std::string& final_path) {
  if (fd_ < 0) return EBADF;
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, final_path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return 0;
  }
  if (errno != ENOENT) return errno;
  // No /proc mounted: the descriptor form, which works where privileged.
  if (::linkat(fd_, "", AT_FDCWD, final_path.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return errno;
}

int PendingOutputFile::rename_hidden(const std::string& final_path) {
  if (::renameat2(AT_FDCWD, temporary_path_.c_str(), AT_FDCWD, final_path.c_str(),
                  RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  // File systems without a no-replace rename: a hard link fails on any
  // existing name just the same.
  if (::link(temporary_path_.c_str(), final_path.c_str()) != 0) return errno;
  ::unlink(temporary_path_.c_str());
  return 0;
}

void PendingOutputFile::close_fd() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

// An unnamed file vanishes with its descriptor; a hidden one is removed.
void PendingOutputFile::discard() {
  close_fd();
  if (!published_ && !temporary_path_.empty()) ::unlink(temporary_path_.c_str());
  temporary_path_.clear();
}

}  // namespace vtproj
