/*
 * Reads the list byte by byte, dropping what exceeds the size limit while still searching for the
 * separator.
 */
#include "cli/path_list.h"

#include <cerrno>

namespace vtproj::cli {

std::optional<PathList::Entry> PathList::next() {
  for (;;) {
    Entry entry;
    bool ended = false;
    for (;;) {
      const int c = std::getc(stream_);
      if (c == EOF) {
        // EIO stands in for a zero errno, since next() recognises a failure by a nonzero error_.
        if (std::ferror(stream_)) error_ = errno != 0 ? errno : EIO;
        ended = true;
        break;
      }
      if (c == static_cast<unsigned char>(separator_)) break;
      if (entry.path.size() < kMaxEntry) {
        entry.path += static_cast<char>(c);
      } else {
        entry.too_long = true;
      }
    }
    // A partly read entry is discarded here, whereas a last entry without a separator is still
    // returned.
    if (error_ != 0) return std::nullopt;
    if (!entry.path.empty()) return entry;
    if (ended) return std::nullopt;
  }
}

}  // namespace vtproj::cli
