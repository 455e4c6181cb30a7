// One block of a gzip member that is compressed in independent blocks.
//
// A long text is cut into blocks of a fixed size; each block is deflated
// with libdeflate on its own, primed with the 32 KiB of text before it as
// dictionary, and ended without the final bit on a byte boundary by an
// empty stored block, as zlib's sync flush ends (the last block finishes
// the stream), so the compressed blocks simply follow each other in one
// deflate stream. Blocks can then be compressed on any thread, in any
// order, and the bytes depend only on the text, the block size and
// libdeflate's source, which both builds compile from the same patched
// copy. The desktop's writer (parallel_gzip_writer) and the browser's
// deflate workers both use this, and check each block before it is used
// (deflated_block_check.h).
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

struct libdeflate_compressor;

namespace vtproj {

// The level every copy is compressed at. A build may be given another
// (-DVTPROJ_BLOCK_DEFLATE_LEVEL=N, libdeflate's 2 to 9) to compare levels
// in the benchmark; the desktop and the browser must use the same.
#ifndef VTPROJ_BLOCK_DEFLATE_LEVEL
#define VTPROJ_BLOCK_DEFLATE_LEVEL 6
#endif
inline constexpr int kBlockDeflateLevel = VTPROJ_BLOCK_DEFLATE_LEVEL;
// The block size both the desktop and the browser use, so their copies of
// the same text are the same bytes.
inline constexpr std::size_t kDeflateBlockSize = 512 * 1024;
// The most text before a block that primes it (deflate's window).
inline constexpr std::size_t kDeflateDictionarySize = 32 * 1024;

// A block as it is deflated: its dictionary (at most the last
// kDeflateDictionarySize bytes of the text before it; nothing for the first
// block) and right after it in memory the block's own text.
struct PrimedBlock {
  std::string_view bytes;
  std::size_t dictionary_size = 0;

  std::string_view dictionary() const { return bytes.substr(0, dictionary_size); }
  std::string_view text() const { return bytes.substr(dictionary_size); }
};

// Output space that is grown without being cleared first and kept between
// blocks, so it is allocated only once.
struct DeflatedBytes {
  std::unique_ptr<char[]> data;
  std::size_t capacity = 0;
  std::size_t size = 0;

  void reserve(std::size_t wanted);
};

// A compressor kept for one thread and used for one block after another.
class BlockDeflater {
 public:
  // Throws std::bad_alloc when libdeflate cannot allocate its state.
  explicit BlockDeflater(int level = kBlockDeflateLevel);
  ~BlockDeflater();
  BlockDeflater(BlockDeflater&& other) noexcept;
  BlockDeflater(const BlockDeflater&) = delete;
  BlockDeflater& operator=(const BlockDeflater&) = delete;

  // Replaces `output` with the block's text deflated after its dictionary;
  // `last` ends the deflate stream. Throws std::bad_alloc. A dictionary
  // larger than kDeflateDictionarySize leaves the output empty.
  void compress(const PrimedBlock& block, bool last, DeflatedBytes& output);

 private:
  libdeflate_compressor* compressor_;
};

}  // namespace vtproj
