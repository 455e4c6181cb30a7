#include "vtproj/xml/marker_search.h"

#include <string.h>

#include <algorithm>

namespace vtproj {

namespace {

bool contains(std::string_view haystack, std::string_view needle) {
  return ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

}  // namespace

bool StreamingSearch::feed(std::string_view piece) {
  if (found_ || needle_.empty()) return found_ = true;
  const std::size_t keep = needle_.size() - 1;
  // An occurrence that starts in the previous pieces ends within the first
  // keep bytes of this one.
  if (!tail_.empty()) {
    std::string seam = tail_;
    seam.append(piece.substr(0, std::min(piece.size(), keep)));
    if (contains(seam, needle_)) return found_ = true;
  }
  if (contains(piece, needle_)) return found_ = true;
  if (piece.size() >= keep) {
    tail_.assign(piece.substr(piece.size() - keep));
  } else {
    tail_.append(piece);
    if (tail_.size() > keep) tail_.erase(0, tail_.size() - keep);
  }
  return false;
}

}  // namespace vtproj
