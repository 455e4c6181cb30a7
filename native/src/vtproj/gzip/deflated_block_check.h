// The check every deflated block passes before it becomes part of a copy:
// the block is inflated again on its own, as a raw deflate stream primed
// with the same dictionary, and must give back exactly its text, use every
// byte, and end where the next block can follow (not last: on a byte
// boundary before a new block header, the stream not ended; last: at the
// stream's end). A copy whose blocks all pass inflates to its text, so a
// fault of the compressor (or of the memory under it) never reaches a
// published copy.
//
// Implemented on ISA-L (deflated_block_check_isal.cpp), several times
// faster, where the desktop build has it, and on zlib
// (deflated_block_check_zlib.cpp) elsewhere and in the browser.
#pragma once

#include <memory>
#include <string_view>

#include "vtproj/gzip/block_deflater.h"

namespace vtproj {

class DeflatedBlockCheck {
 public:
  virtual ~DeflatedBlockCheck() = default;
  // Whether `deflated` is `block`'s text deflated after its dictionary, as
  // a part of a stream that goes on (`last` false) or ends with it.
  virtual bool restores(const PrimedBlock& block, std::string_view deflated, bool last) = 0;
};

// Throws std::bad_alloc when the inflater's state cannot be allocated.
std::unique_ptr<DeflatedBlockCheck> make_deflated_block_check();

}  // namespace vtproj
