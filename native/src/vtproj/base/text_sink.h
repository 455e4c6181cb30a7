// Where the converted copy's text goes.
#pragma once

#include <string_view>

namespace vtproj {

// Takes the copy's text in order. The desktop build compresses it into the
// output file; another build may hand it to its own compressor.
class TextSink {
 public:
  virtual ~TextSink() = default;
  // Returns 0, or the errno of the failure (as ByteSink::write_all does).
  // Once writing has failed, later calls do nothing and return that errno
  // again. Whoever ends the copy reports the failure.
  virtual int write(std::string_view text) = 0;
};

}  // namespace vtproj
