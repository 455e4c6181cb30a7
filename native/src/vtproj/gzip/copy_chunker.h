// The copy's text cut into blocks for deflating somewhere else.
//
// The browser's engine writes the copy's text here and hands each block,
// with the text before it as dictionary, to deflate workers of the page
// (block_deflater.h says how the blocks join into one stream). A block and
// its dictionary lie side by side in memory, so one copy takes both out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vtproj/gzip/block_deflater.h"
#include "vtproj/base/text_sink.h"

namespace vtproj {

class CopyChunker : public TextSink {
 public:
  // `block_size` is at least the dictionary's size.
  explicit CopyChunker(std::size_t block_size = kDeflateBlockSize);

  int write(std::string_view text) override;
  // The text has ended: what is left of it, even nothing, is the last block.
  void end();

  struct Block {
    // The dictionary followed by the block's text, contiguous.
    std::string_view bytes;
    std::size_t dictionary_size = 0;
    bool last = false;
  };
  // The next block to deflate: a full one, or after end() the last one.
  // Valid until taken() or the next write().
  std::optional<Block> next() const;
  // The block next() gave has been taken away.
  void taken();

  // How much text has been written.
  std::uint64_t size() const { return size_; }
  // Whether the last block has been taken.
  bool done() const { return last_taken_; }

 private:
  std::size_t block_size_;
  std::string buffer_;           // the dictionary, then the text not yet taken
  std::size_t dictionary_ = 0;   // how much of buffer_ is the dictionary
  std::uint64_t size_ = 0;
  bool ended_ = false;
  bool last_taken_ = false;
};

}  // namespace vtproj
