// A new output file that appears under its final name only once complete.
#pragma once

#include <sys/types.h>

#include <string>

#include "vtproj/base/owned_fd.h"

namespace vtproj {

// The file is written without a name in the output's own folder, flushed to
// disk, and then linked under its final name without ever replacing anything
// there; if the process dies first, nothing is left behind. Where the file
// system cannot create unnamed files, a hidden temporary name stands in and is
// renamed instead; until published, destroying the object removes it, and so
// does SIGINT, SIGTERM or SIGHUP (see termination_cleanup.h).
//
// The folder is given as a descriptor (or opened once, by create()); every
// step works on that descriptor, so a folder renamed or replaced meanwhile
// never redirects the copy into another folder of the same name.
class PendingOutputFile {
 public:
  enum class Naming {
    UnnamedWhenSupported,
    HiddenNameOnly,  // the stand-in, so that tests reach it on any file system
  };

  explicit PendingOutputFile(Naming naming = Naming::UnnamedWhenSupported) : naming_(naming) {}
  ~PendingOutputFile();
  PendingOutputFile(const PendingOutputFile&) = delete;
  PendingOutputFile& operator=(const PendingOutputFile&) = delete;

  // Creates the file in the folder open as `directory_fd` (any descriptor
  // of a folder, O_PATH included; the object keeps its own duplicate) with
  // `permissions` (only the read and write bits count) less the process's
  // umask. Returns 0 or the errno.
  int create(int directory_fd, mode_t permissions = 0666);
  // Same, in the folder at `directory` ("" is the current directory), opened once.
  int create(const std::string& directory, mode_t permissions = 0666);
  int fd() const { return file_.get(); }
  // Flushes the contents to disk. Returns 0 or the errno.
  int sync();
  // Links the file under `file_name` in the folder and closes it; EEXIST
  // when anything, a dangling symbolic link included, is already there, and
  // EINVAL for a name that is not one path component. The new directory
  // entry is flushed too. Returns 0 or the errno.
  int publish(const std::string& file_name);
  // Closes and removes the file, unless published.
  void discard();

 private:
  int create_unnamed(mode_t permissions);
  int create_hidden(mode_t permissions);
  int link_unnamed(const std::string& file_name);
  int rename_hidden(const std::string& file_name);
  void remove_hidden();

  Naming naming_;
  OwnedFd directory_;
  OwnedFd file_;
  std::string temporary_name_;
  int removal_ticket_ = -1;  // the hidden file's registration for signals
  bool published_ = false;
};

}  // namespace vtproj
