// Fuzzes the gzip reader (header fields, deflate data, members, trailer)
// through its public interface, with the input arriving in uneven reads.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vtproj/gzip/gzip_reader.h"

namespace {

// Hands out the input in reads whose sizes follow `seed`; with an odd seed,
// every third read has no bytes yet (as a source that is pushed to).
class PiecewiseSource : public vtproj::ByteSource {
 public:
  PiecewiseSource(const std::uint8_t* data, std::size_t size, std::uint8_t seed)
      : data_(data), size_(size), seed_(seed) {}
  long read(char* buffer, std::size_t capacity) override {
    if ((seed_ & 1) != 0 && ++calls_ % 3 == 0) return -EAGAIN;
    const std::size_t wanted = 1 + (seed_ * 13u + reads_++ * 5u) % (seed_ + 1u);
    const std::size_t n = std::min({capacity, wanted, size_ - at_});
    std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    return static_cast<long>(n);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::uint8_t seed_;
  std::size_t at_ = 0;
  std::size_t reads_ = 0;
  std::size_t calls_ = 0;
};

// Enough to cross every piece boundary the reader has, small enough to keep
// a decompression bomb from slowing the run.
constexpr std::size_t kMaxOutput = 16 * 1024 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  PiecewiseSource source(data + 1, size - 1, data[0]);
  vtproj::GzipReader reader(source);
  std::string out;
  std::size_t total = 0;
  const std::size_t max_bytes = 1 + data[0] * 257u;
  for (;;) {
    const auto status = reader.read(out, max_bytes);
    if (status == vtproj::GzipReader::Status::Data) {
      if (out.empty() || out.size() > max_bytes) std::abort();
      total += out.size();
      if (total > kMaxOutput) break;
      continue;
    }
    if (status == vtproj::GzipReader::Status::NeedInput) continue;
    if (status == vtproj::GzipReader::Status::Failed && reader.error().empty()) std::abort();
    break;
  }
  return 0;
}
