// One block of a gzip member that is compressed in independent blocks.
//
// A long text is cut into blocks of a fixed size; each block is deflated
// (level 6) on its own, primed with the 32 KiB of text before it as
// dictionary, and ended on a byte boundary with a sync flush (the last block
// finishes the stream), so the compressed blocks simply follow each other
// in one deflate stream. Blocks can then be compressed on any thread, in any
// order, and the bytes depend only on the text and the block size. The
// desktop's writer (parallel_gzip_writer) and the browser's deflate workers
// both use this.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace vtproj {

inline constexpr int kBlockDeflateLevel = 6;
// The block size both the desktop and the browser use, so their copies of
// the same text are the same bytes.
inline constexpr std::size_t kDeflateBlockSize = 512 * 1024;
// The most text before a block that primes it (deflate's window).
inline constexpr std::size_t kDeflateDictionarySize = 32 * 1024;

// Output space that is grown without being cleared first and kept between
// blocks, so it is allocated only once.
struct DeflatedBytes {
  std::unique_ptr<char[]> data;
  std::size_t capacity = 0;
  std::size_t size = 0;

  void reserve(std::size_t wanted);
};

// A deflate stream kept for one thread and reset for each block.
class BlockDeflater {
 public:
  // Throws std::bad_alloc when zlib cannot allocate its state.
  BlockDeflater();
  ~BlockDeflater();
  BlockDeflater(const BlockDeflater&) = delete;
  BlockDeflater& operator=(const BlockDeflater&) = delete;

  // Replaces `output` with `input` deflated after `dictionary` (at most the
  // last kDeflateDictionarySize bytes of the text before it; empty for the
  // first block). `last` ends the deflate stream. Throws std::bad_alloc.
  void compress(std::string_view dictionary, std::string_view input, bool last,
                DeflatedBytes& output);

 private:
  z_stream stream_{};
};

}  // namespace vtproj
