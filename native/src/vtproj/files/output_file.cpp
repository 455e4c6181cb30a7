#include "vtproj/files/output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "vtproj/base/owned_fd.h"
#include "vtproj/files/termination_cleanup.h"

namespace vtproj {

namespace {

std::string new_temporary_name(unsigned attempt) {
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

bool is_single_component(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Makes a new entry in the folder survive a crash. Best effort: the file
// itself is already on disk and published, so a failure here changes nothing
// the caller could act on.
void sync_directory(int directory_fd) {
  const OwnedFd fd(::openat(directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

}  // namespace

PendingOutputFile::~PendingOutputFile() { discard(); }

int PendingOutputFile::create(const std::string& directory, mode_t permissions) {
  // A path-only descriptor: searching the folder is all that is needed, as
  // for a path.
  const OwnedFd folder(
      ::open(directory.empty() ? "." : directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return errno;
  return create(folder.get(), permissions);
}

int PendingOutputFile::create(int directory_fd, mode_t permissions) {
  discard();
  published_ = false;
  directory_ = OwnedFd(::fcntl(directory_fd, F_DUPFD_CLOEXEC, 0));
  if (!directory_.valid()) return errno;
  // Never executable, whatever the input was.
  permissions &= 0666;
  if (naming_ == Naming::UnnamedWhenSupported) {
    const int error = create_unnamed(permissions);
    if (!unnamed_files_unsupported(error)) return error;
  }
  return create_hidden(permissions);
}

int PendingOutputFile::create_unnamed(mode_t permissions) {
  // Without O_EXCL so that the file can be given a name later.
  const int fd = ::openat(directory_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, permissions);
  if (fd < 0) return errno;
  file_ = OwnedFd(fd);
  return 0;
}

int PendingOutputFile::create_hidden(mode_t permissions) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string name = new_temporary_name(attempt);
    const int fd = ::openat(directory_.get(), name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, permissions);
    if (fd >= 0) {
      file_ = OwnedFd(fd);
      temporary_name_ = std::move(name);
      removal_ticket_ = remove_on_termination_signal(directory_.get(), temporary_name_);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int PendingOutputFile::sync() {
  while (::fsync(file_.get()) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int PendingOutputFile::publish(const std::string& file_name) {
  if (!is_single_component(file_name)) return EINVAL;
  const int error =
      temporary_name_.empty() ? link_unnamed(file_name) : rename_hidden(file_name);
  file_.reset();  // the contents are already on disk; a close error changes nothing
  if (error != 0) return error;
  published_ = true;
  // Renamed: the hidden name no longer exists, and nothing is to be removed.
  withdraw_removal_on_signal(removal_ticket_);
  removal_ticket_ = -1;
  temporary_name_.clear();
  sync_directory(directory_.get());
  return 0;
}

// Links the open unnamed file through its /proc entry, which needs no
// privilege, unlike linking the descriptor itself.
int PendingOutputFile::link_unnamed(const std::string& file_name) {
  if (!file_.valid()) return EBADF;
  const std::string self = "/proc/self/fd/" + std::to_string(file_.get());
  if (::linkat(AT_FDCWD, self.c_str(), directory_.get(), file_name.c_str(), AT_SYMLINK_FOLLOW) ==
      0) {
    return 0;
  }
  if (errno != ENOENT) return errno;
  // No /proc mounted: the descriptor form, which works where privileged.
  if (::linkat(file_.get(), "", directory_.get(), file_name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return errno;
}

int PendingOutputFile::rename_hidden(const std::string& file_name) {
  if (::renameat2(directory_.get(), temporary_name_.c_str(), directory_.get(), file_name.c_str(),
                  RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  // File systems without a no-replace rename: a hard link fails on any
  // existing name just the same.
  if (::linkat(directory_.get(), temporary_name_.c_str(), directory_.get(), file_name.c_str(), 0) !=
      0) {
    return errno;
  }
  ::unlinkat(directory_.get(), temporary_name_.c_str(), 0);
  return 0;
}

// Removed before the registration is withdrawn, so that a signal in between
// finds at most a name that is already gone.
void PendingOutputFile::remove_hidden() {
  if (!published_ && !temporary_name_.empty()) {
    ::unlinkat(directory_.get(), temporary_name_.c_str(), 0);
  }
  withdraw_removal_on_signal(removal_ticket_);
  removal_ticket_ = -1;
  temporary_name_.clear();
}

// An unnamed file vanishes with its descriptor; a hidden one is removed.
void PendingOutputFile::discard() {
  file_.reset();
  remove_hidden();
  directory_.reset();
}

}  // namespace vtproj
