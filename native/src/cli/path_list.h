// Reading the paths of a --files-from list.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace vtproj::cli {

// Reads entries one at a time from an open stream, separated by line breaks
// or, with `null_separated`, by NUL bytes. Empty entries are skipped. An
// entry longer than kMaxEntry bytes is read past and reported as too long,
// so a list without separators cannot fill memory.
class PathList {
 public:
  static constexpr std::size_t kMaxEntry = 64 * 1024;

  struct Entry {
    std::string path;
    bool too_long = false;
  };

  PathList(std::FILE* stream, bool null_separated)
      : stream_(stream), separator_(null_separated ? '\0' : '\n') {}

  // The next entry, or none at the end of the list or after a read error.
  std::optional<Entry> next();
  // The errno of a read error, 0 when the list ended normally.
  int error() const { return error_; }

 private:
  std::FILE* stream_;
  char separator_;
  int error_ = 0;
};

}  // namespace vtproj::cli
