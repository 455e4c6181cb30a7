#include "vtproj/gzip/block_deflater.h"

#include <cstring>
#include <new>

namespace vtproj {

namespace {

constexpr int kRawDeflateWindowBits = -15;
constexpr int kMemLevel = 8;

}  // namespace

void DeflatedBytes::reserve(std::size_t wanted) {
  if (wanted <= capacity) return;
  // new char[] leaves the bytes uninitialised (the buffer is written before it is read).
  std::unique_ptr<char[]> bigger(new char[wanted]);
  if (size > 0) std::memcpy(bigger.get(), data.get(), size);
  data = std::move(bigger);
  capacity = wanted;
}

BlockDeflater::BlockDeflater() {
  if (deflateInit2(&stream_, kBlockDeflateLevel, Z_DEFLATED, kRawDeflateWindowBits, kMemLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
}

BlockDeflater::~BlockDeflater() { deflateEnd(&stream_); }

void BlockDeflater::compress(std::string_view dictionary, std::string_view input, bool last,
                             DeflatedBytes& output) {
  deflateReset(&stream_);
  if (!dictionary.empty()) {
    deflateSetDictionary(&stream_, reinterpret_cast<const Bytef*>(dictionary.data()),
                         static_cast<uInt>(dictionary.size()));
  }
  stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream_.avail_in = static_cast<uInt>(input.size());
  // A sync flush ends a block on a byte boundary with an empty stored
  // block; only the last block finishes the stream.
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  output.size = 0;
  output.reserve(deflateBound(&stream_, input.size()) + 64);
  for (;;) {
    stream_.next_out = reinterpret_cast<Bytef*>(output.data.get() + output.size);
    stream_.avail_out = static_cast<uInt>(output.capacity - output.size);
    const int ret = deflate(&stream_, flush);
    output.size = output.capacity - stream_.avail_out;
    if (ret == Z_STREAM_END) break;
    if (ret != Z_OK && ret != Z_BUF_ERROR) throw std::bad_alloc();
    if (!last && stream_.avail_in == 0 && stream_.avail_out > 0) break;
    output.reserve(output.capacity * 2);
  }
}

}  // namespace vtproj
