#include "vtproj/gzip_reader.h"

#include <unistd.h>
#include <zlib.h>

#ifdef VTPROJ_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "vtproj/os_error.h"

namespace vtproj {

long FdSource::read(char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, capacity);
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return -errno;
  }
}

namespace {

constexpr std::size_t kInputBufferSize = 256 * 1024;
constexpr std::size_t kMaxHeaderStringLength = 65535;

constexpr std::uint8_t kFlagText = 0x01;
constexpr std::uint8_t kFlagHeaderCrc = 0x02;
constexpr std::uint8_t kFlagExtra = 0x04;
constexpr std::uint8_t kFlagName = 0x08;
constexpr std::uint8_t kFlagComment = 0x10;
constexpr std::uint8_t kKnownFlags =
    kFlagText | kFlagHeaderCrc | kFlagExtra | kFlagName | kFlagComment;

}  // namespace

struct GzipReader::State {
  explicit State(ByteSource& s) : source(s), input(kInputBufferSize) {}
  ~State() {
    if (inflating) inflateEnd(&stream);
  }
#ifdef VTPROJ_HAVE_ISAL
  // ISA-L's inflater, about twice as fast as zlib's; it also checks the
  // trailer's CRC-32 and length.
  inflate_state isal{};
#endif

  enum class Phase { Header, Body, Done, Failed };

  ByteSource& source;
  std::vector<char> input;
  std::size_t pos = 0;
  std::size_t len = 0;
  bool source_ended = false;

  Phase phase = Phase::Header;
  z_stream stream{};
  bool inflating = false;
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uint64_t size = 0;

  // Makes buffered input available; returns false at the end of the source,
  // or with `os_error` set when reading failed.
  bool refill(int& os_error) {
    if (pos < len) return true;
    if (source_ended) return false;
    const long got = source.read(input.data(), input.size());
    if (got < 0) {
      os_error = static_cast<int>(-got);
      return false;
    }
    pos = 0;
    len = static_cast<std::size_t>(got);
    if (got == 0) source_ended = true;
    return got > 0;
  }
};

GzipReader::GzipReader(ByteSource& source) : state_(std::make_unique<State>(source)) {}
GzipReader::~GzipReader() = default;

GzipReader::Status GzipReader::read(std::string& out, std::size_t max_bytes) {
  State& s = *state_;
  // `out` keeps its size between calls where it can, so a buffer handed in
  // again is not cleared and refilled with zeros first.
  if (s.phase == State::Phase::Done || s.phase == State::Phase::Failed) {
    out.clear();
    return s.phase == State::Phase::Done ? Status::End : Status::Failed;
  }

  auto fail = [&](std::string_view text) {
    out.clear();
    error_ = std::string(text);
    s.phase = State::Phase::Failed;
    return Status::Failed;
  };
  int os_error = 0;
  auto fail_short = [&]() {
    return os_error != 0 ? fail(describe_os_error(os_error)) : fail(kGzipUnexpectedEof);
  };
  // Takes one byte of input, also into the header checksum when given one.
  auto next_byte = [&](std::uint8_t& byte, uLong* header_crc) {
    if (!s.refill(os_error)) return false;
    byte = static_cast<std::uint8_t>(s.input[s.pos++]);
    if (header_crc) *header_crc = crc32(*header_crc, &byte, 1);
    return true;
  };

  if (s.phase == State::Phase::Header) {
    uLong header_crc = crc32(0L, Z_NULL, 0);
    std::uint8_t fixed[10];
    for (auto& byte : fixed) {
      if (!next_byte(byte, &header_crc)) return fail_short();
    }
    const std::uint8_t flags = fixed[3];
    if (fixed[0] != 0x1f || fixed[1] != 0x8b || fixed[2] != 8 || (flags & ~kKnownFlags) != 0) {
      return fail(kGzipInvalidHeader);
    }
    std::uint8_t byte = 0;
    if (flags & kFlagExtra) {
      std::uint8_t lo = 0, hi = 0;
      if (!next_byte(lo, &header_crc) || !next_byte(hi, &header_crc)) return fail_short();
      for (unsigned left = lo | (hi << 8); left > 0; --left) {
        if (!next_byte(byte, &header_crc)) return fail_short();
      }
    }
    for (const std::uint8_t field : {kFlagName, kFlagComment}) {
      if (!(flags & field)) continue;
      std::size_t length = 0;
      for (;;) {
        if (!next_byte(byte, &header_crc)) return fail_short();
        if (byte == 0) break;
        if (++length > kMaxHeaderStringLength) return fail(kGzipFieldTooLong);
      }
    }
    if (flags & kFlagHeaderCrc) {
      std::uint8_t lo = 0, hi = 0;
      const uLong expected = header_crc & 0xffff;
      if (!next_byte(lo, nullptr) || !next_byte(hi, nullptr)) return fail_short();
      if (static_cast<uLong>(lo | (hi << 8)) != expected) return fail(kGzipChecksumMismatch);
    }
#ifdef VTPROJ_HAVE_ISAL
    isal_inflate_init(&s.isal);
    s.isal.crc_flag = ISAL_GZIP_NO_HDR_VER;
#else
    const int init = inflateInit2(&s.stream, -MAX_WBITS);
    if (init == Z_MEM_ERROR) throw std::bad_alloc();
    if (init != Z_OK) return fail(kGzipCorruptDeflate);
    s.inflating = true;
#endif
    s.phase = State::Phase::Body;
  }

#ifdef VTPROJ_HAVE_ISAL
  if (s.phase == State::Phase::Body) {
    out.resize(max_bytes);
    s.isal.next_out = reinterpret_cast<std::uint8_t*>(out.data());
    s.isal.avail_out = static_cast<std::uint32_t>(max_bytes);
    bool finished = false;
    while (s.isal.avail_out > 0) {
      if (s.isal.avail_in == 0) {
        if (!s.refill(os_error)) {
          if (os_error != 0 || s.isal.avail_out == max_bytes) {
            out.clear();
            return fail_short();
          }
          break;  // hand over what we have; the next call reports the end
        }
        s.isal.next_in = reinterpret_cast<std::uint8_t*>(s.input.data() + s.pos);
        s.isal.avail_in = static_cast<std::uint32_t>(s.len - s.pos);
        s.pos = s.len;
      }
      const std::uint32_t in_before = s.isal.avail_in;
      const std::uint32_t out_before = s.isal.avail_out;
      const int ret = isal_inflate(&s.isal);
      if (ret == ISAL_INCORRECT_CHECKSUM) {
        out.clear();
        return fail(kGzipChecksumMismatch);
      }
      if (ret < 0) {
        out.clear();
        return fail(kGzipCorruptDeflate);
      }
      if (s.isal.block_state == ISAL_BLOCK_FINISH) {
        finished = true;
        break;
      }
      if (s.isal.avail_in == in_before && s.isal.avail_out == out_before && in_before > 0) {
        out.clear();
        return fail(kGzipCorruptDeflate);
      }
    }
    out.resize(max_bytes - s.isal.avail_out);
    if (!finished) return Status::Data;
    s.phase = State::Phase::Done;
    return out.empty() ? Status::End : Status::Data;
  }
  out.clear();
  return Status::End;
#else

  if (s.phase == State::Phase::Body) {
    out.resize(max_bytes);
    s.stream.next_out = reinterpret_cast<Bytef*>(out.data());
    s.stream.avail_out = static_cast<uInt>(max_bytes);
    int ret = Z_OK;
    while (s.stream.avail_out > 0) {
      if (!s.refill(os_error)) {
        if (os_error != 0 || s.stream.avail_out == max_bytes) {
          out.clear();
          return fail_short();
        }
        break;  // hand over what we have; the next call reports the end
      }
      s.stream.next_in = reinterpret_cast<Bytef*>(s.input.data() + s.pos);
      s.stream.avail_in = static_cast<uInt>(s.len - s.pos);
      ret = inflate(&s.stream, Z_NO_FLUSH);
      s.pos = s.len - s.stream.avail_in;
      if (ret == Z_STREAM_END) break;
      if (ret == Z_MEM_ERROR) throw std::bad_alloc();
      if (ret == Z_DATA_ERROR || ret == Z_NEED_DICT || ret == Z_STREAM_ERROR) {
        out.clear();
        return fail(kGzipCorruptDeflate);
      }
    }
    const std::size_t produced = max_bytes - s.stream.avail_out;
    out.resize(produced);
    s.crc = crc32_z(s.crc, reinterpret_cast<const Bytef*>(out.data()), produced);
    s.size += produced;
    if (ret != Z_STREAM_END) return Status::Data;

    // End of the deflate data: verify the trailer before handing over the
    // last bytes, so a bad checksum is never followed by success.
    std::uint8_t trailer[8];
    for (auto& byte : trailer) {
      if (!next_byte(byte, nullptr)) {
        out.clear();
        return fail_short();
      }
    }
    auto le32 = [](const std::uint8_t* p) {
      return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
             std::uint32_t(p[3]) << 24;
    };
    if (le32(trailer) != static_cast<std::uint32_t>(s.crc) ||
        le32(trailer + 4) != static_cast<std::uint32_t>(s.size)) {
      out.clear();
      return fail(kGzipChecksumMismatch);
    }
    inflateEnd(&s.stream);
    s.inflating = false;
    s.phase = State::Phase::Done;
    return out.empty() ? Status::End : Status::Data;
  }
  out.clear();
  return Status::End;
#endif
}

}  // namespace vtproj
