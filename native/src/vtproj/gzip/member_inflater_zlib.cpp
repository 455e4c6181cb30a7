// The member inflater on zlib: raw inflate, then the trailer checked here.
#include <zlib.h>

#include <algorithm>
#include <new>

#include "vtproj/gzip/gzip_format.h"
#include "vtproj/gzip/member_inflater.h"

namespace vtproj {
namespace {

// Moves through two states: active_ while zlib's stream is open, then in_trailer_ while the eight
// trailer bytes are collected. With neither set there is no member to go on with.
class ZlibInflater : public MemberInflater {
 public:
  ~ZlibInflater() override { end(); }

  void start_member() override {
    // Releases a stream left open by a member that was not read to its end, before stream_ is
    // overwritten.
    end();
    stream_ = z_stream{};
    // Negative window bits select raw deflate: zlib expects no header and checks no trailer, so
    // the CRC and length are kept here.
    const int init = inflateInit2(&stream_, -MAX_WBITS);
    if (init == Z_MEM_ERROR) throw std::bad_alloc();
    active_ = init == Z_OK;
    in_trailer_ = false;
    trailer_seen_ = 0;
    crc_ = 0;
    size_ = 0;
  }

  Step inflate(const std::uint8_t* in, std::size_t in_size, std::uint8_t* out,
               std::size_t out_size) override {
    Step step;
    if (!active_ && !in_trailer_) {
      step.status = Status::Corrupt;
      return step;
    }
    if (!in_trailer_) {
      stream_.next_in = const_cast<Bytef*>(in);
      stream_.avail_in = static_cast<uInt>(in_size);
      stream_.next_out = out;
      stream_.avail_out = static_cast<uInt>(out_size);
      const int ret = ::inflate(&stream_, Z_NO_FLUSH);
      step.consumed = in_size - stream_.avail_in;
      step.produced = out_size - stream_.avail_out;
      // Carries the CRC across calls, over just the bytes this call wrote.
      crc_ = crc32_z(crc_, out, step.produced);
      size_ += step.produced;
      if (ret == Z_MEM_ERROR) throw std::bad_alloc();
      if (ret == Z_DATA_ERROR || ret == Z_NEED_DICT || ret == Z_STREAM_ERROR) {
        step.status = Status::Corrupt;
        return step;
      }
      // Z_BUF_ERROR also leaves here as Progress: it means zlib lacked input or output room, not
      // that the data is damaged.
      if (ret != Z_STREAM_END) return step;
      end();
      in_trailer_ = true;
    }
    // The trailer may arrive split across inputs.
    const std::size_t take =
        std::min(kGzipTrailerSize - trailer_seen_, in_size - step.consumed);
    // If 3 bytes follow the body, they are stored and Progress is returned; the next call copies
    // the other 5 to offset 3.
    std::copy_n(in + step.consumed, take, trailer_ + trailer_seen_);
    trailer_seen_ += take;
    step.consumed += take;
    if (trailer_seen_ < kGzipTrailerSize) return step;
    // With both flags now clear, another inflate() without start_member() answers Corrupt.
    in_trailer_ = false;
    step.status = gzip_trailer_matches(trailer_, static_cast<std::uint32_t>(crc_), size_)
                      ? Status::MemberEnd
                      : Status::ChecksumMismatch;
    return step;
  }

 private:
  void end() {
    if (active_) inflateEnd(&stream_);
    active_ = false;
  }

  z_stream stream_{};
  bool active_ = false;
  bool in_trailer_ = false;
  std::uint8_t trailer_[kGzipTrailerSize] = {};
  std::size_t trailer_seen_ = 0;
  uLong crc_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace

std::unique_ptr<MemberInflater> make_member_inflater() {
  return std::make_unique<ZlibInflater>();
}

}  // namespace vtproj
