// A new output file that appears under its final name only once complete.
#pragma once

#include <string>

namespace vtproj {

// The file is written under a hidden temporary name in the output's own
// folder, flushed to disk, and then published under its final name without
// ever replacing anything there. Until published, destroying the object
// removes the temporary file.
class PendingOutputFile {
 public:
  PendingOutputFile() = default;
  ~PendingOutputFile();
  PendingOutputFile(const PendingOutputFile&) = delete;
  PendingOutputFile& operator=(const PendingOutputFile&) = delete;

  // Creates the temporary file in `directory` ("" is the current directory),
  // permission bits 0666 less the process's umask. Returns 0 or the errno.
  int create(const std::string& directory);
  int fd() const { return fd_; }
  // Flushes the contents to disk. Returns 0 or the errno.
  int sync();
  // Closes the file and links it under `final_path`; EEXIST when anything,
  // a dangling symbolic link included, is already there. Returns 0 or the errno.
  int publish(const std::string& final_path);
  // Closes and removes the temporary file, unless published.
  void discard();

  const std::string& temporary_path() const { return temporary_path_; }

 private:
  int fd_ = -1;
  std::string temporary_path_;
  bool published_ = false;
};

}  // namespace vtproj
