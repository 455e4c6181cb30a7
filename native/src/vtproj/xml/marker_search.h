// Finding a fixed text in a document that arrives in pieces.
#pragma once

#include <string>
#include <string_view>

namespace vtproj {

// Reports whether `needle` occurs anywhere in the pieces fed so far,
// including across the boundary between two pieces.
class StreamingSearch {
 public:
  explicit StreamingSearch(std::string_view needle) : needle_(needle) {}

  // Returns true once the text has been found.
  bool feed(std::string_view piece);
  bool found() const { return found_; }

 private:
  std::string needle_;
  std::string tail_;  // the last needle_.size() - 1 bytes seen
  bool found_ = false;
};

}  // namespace vtproj
