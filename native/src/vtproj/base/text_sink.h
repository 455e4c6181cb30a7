// Where the converted copy's text goes.
#pragma once

#include <string_view>

namespace vtproj {

// Takes the copy's text in order. The desktop build compresses it into the
// output file; another build may hand it to its own compressor.
class TextSink {
 public:
  virtual ~TextSink() = default;
  // Returns false once writing has failed; later calls then do nothing. The
  // failure itself is reported by whoever ends the copy.
  virtual bool write(std::string_view text) = 0;
};

}  // namespace vtproj
