// The block check on zlib's raw inflater.
#include <zlib.h>

#include <cstring>
#include <memory>
#include <new>

#include "vtproj/gzip/deflated_block_check.h"

namespace vtproj {
namespace {

constexpr int kRawWindowBits = -15;
// inflate()'s data_type: bits left unused in the last byte taken (the low
// three), in the last block (64), at the start of a block's header (128).
constexpr int kUnusedBitsMask = 7;
constexpr int kInLastBlock = 64;
constexpr int kAtBlockHeader = 128;

class ZlibBlockCheck : public DeflatedBlockCheck {
 public:
  ZlibBlockCheck() {
    if (inflateInit2(&stream_, kRawWindowBits) != Z_OK) throw std::bad_alloc();
  }
  ~ZlibBlockCheck() override { inflateEnd(&stream_); }
  ZlibBlockCheck(const ZlibBlockCheck&) = delete;
  ZlibBlockCheck& operator=(const ZlibBlockCheck&) = delete;

  bool restores(const PrimedBlock& block, std::string_view deflated, bool last) override {
    const std::string_view text = block.text();
    // One byte more than the text, so that more output shows.
    if (capacity_ < text.size() + 1) {
      output_.reset(new char[text.size() + 1]);
      capacity_ = text.size() + 1;
    }
    if (inflateReset(&stream_) != Z_OK) return false;
    if (block.dictionary_size > 0 &&
        inflateSetDictionary(&stream_, reinterpret_cast<const Bytef*>(block.bytes.data()),
                             static_cast<uInt>(block.dictionary_size)) != Z_OK) {
      return false;
    }
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    stream_.avail_in = static_cast<uInt>(deflated.size());
    stream_.next_out = reinterpret_cast<Bytef*>(output_.get());
    stream_.avail_out = static_cast<uInt>(text.size() + 1);
    const int ret = inflate(&stream_, Z_NO_FLUSH);
    const std::size_t produced = text.size() + 1 - stream_.avail_out;
    if (stream_.avail_in != 0 || produced != text.size()) return false;
    if (last) {
      if (ret != Z_STREAM_END) return false;
    } else {
      const int where = stream_.data_type;
      if (ret != Z_OK || (where & kInLastBlock) || !(where & kAtBlockHeader) ||
          (where & kUnusedBitsMask) != 0) {
        return false;
      }
    }
    return std::memcmp(output_.get(), text.data(), text.size()) == 0;
  }

 private:
  z_stream stream_{};
  std::unique_ptr<char[]> output_;
  std::size_t capacity_ = 0;
};

}  // namespace

std::unique_ptr<DeflatedBlockCheck> make_deflated_block_check() {
  return std::make_unique<ZlibBlockCheck>();
}

}  // namespace vtproj
