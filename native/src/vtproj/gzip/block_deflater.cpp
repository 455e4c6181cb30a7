#include "vtproj/gzip/block_deflater.h"

#include <libdeflate.h>

#include <cstring>
#include <new>
#include <utility>

namespace vtproj {

static_assert(kBlockDeflateLevel >= 2 && kBlockDeflateLevel <= 9,
              "only libdeflate's levels 2 to 9 use the dictionary");

void DeflatedBytes::reserve(std::size_t wanted) {
  if (wanted <= capacity) return;
  // new char[] leaves the bytes uninitialised (the buffer is written before it is read).
  std::unique_ptr<char[]> bigger(new char[wanted]);
  if (size > 0) std::memcpy(bigger.get(), data.get(), size);
  data = std::move(bigger);
  capacity = wanted;
}

BlockDeflater::BlockDeflater(int level) : compressor_(libdeflate_alloc_compressor(level)) {
  if (!compressor_) throw std::bad_alloc();
}

BlockDeflater::BlockDeflater(BlockDeflater&& other) noexcept
    : compressor_(std::exchange(other.compressor_, nullptr)) {}

BlockDeflater::~BlockDeflater() {
  if (compressor_) libdeflate_free_compressor(compressor_);
}

void BlockDeflater::compress(const PrimedBlock& block, bool last, DeflatedBytes& output) {
  const std::string_view text = block.text();
  output.size = 0;
  output.reserve(libdeflate_deflate_compress_bound(compressor_, text.size()));
  // Within the bound it fails only for a dictionary larger than deflate's
  // window; the output is then empty, which the block's check refuses.
  output.size = libdeflate_deflate_compress_part(compressor_, text.data(), text.size(),
                                                 block.dictionary_size, last ? 1 : 0,
                                                 output.data.get(), output.capacity);
}

}  // namespace vtproj
