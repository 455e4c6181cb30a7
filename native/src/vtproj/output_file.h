// A new output file that appears under its final name only once complete.
#pragma once

#include <string>

namespace vtproj {

// The file is written without a name in the output's own folder, flushed to
// disk, and then linked under its final name without ever replacing anything
// there; if the process dies first, nothing is left behind. Where the file
// system cannot create unnamed files, a hidden temporary name stands in and is
// renamed instead; until published, destroying the object removes it.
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

  // Creates the file in `directory` ("" is the current directory), permission
  // bits 0666 less the process's umask. Returns 0 or the errno.
  int create(const std::string& directory);
  int fd() const { return fd_; }
  // Flushes the contents to disk. Returns 0 or the errno.
  int sync();
  // Links the file under `final_path` and closes it; EEXIST when anything, a
  // dangling symbolic link included, is already there. The new directory entry
  // is flushed too. Returns 0 or the errno.
  int publish(const std::string& final_path);
  // Closes and removes the file, unless published.
  void discard();

  // The stand-in's hidden name; empty for an unnamed file.
  const std::string& temporary_path() const { return temporary_path_; }

 private:
  int create_unnamed(const std::string& directory);
  int create_hidden(const std::string& directory);
  int link_unnamed(const std::string& final_path);
  int rename_hidden(const std::string& final_path);
  void close_fd();

  Naming naming_;
  int fd_ = -1;
  std::string directory_;
  std::string temporary_path_;
  bool published_ = false;
};

}  // namespace vtproj
