// The gzip (RFC 1952) member header and trailer: read from bytes, and the
// frame every copy is written in.
//
// Free of files, threads and inflaters: the native reader uses it around its
// inflater, and a build that inflates the body elsewhere uses it around that,
// so the faults of the header and trailer are described the same everywhere.
// The desktop's writer and the browser's engine write the same frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vtproj {

inline constexpr std::string_view kGzipInvalidHeader = "invalid gzip header";
inline constexpr std::string_view kGzipFieldTooLong = "gzip header field too long";
inline constexpr std::string_view kGzipCorruptDeflate = "corrupt deflate stream";
inline constexpr std::string_view kGzipChecksumMismatch =
    "corrupt gzip stream does not have a matching checksum";
inline constexpr std::string_view kGzipUnexpectedEof = "unexpected end of file";

inline constexpr std::size_t kGzipTrailerSize = 8;

// The two bytes every member starts with, and the one compression method
// the format defines (deflate).
inline constexpr std::uint8_t kGzipMagic[2] = {0x1f, 0x8b};
inline constexpr std::uint8_t kGzipMethodDeflate = 8;

// The header every copy starts with: deflate, no flags, no time, no extra
// flags, operating system unknown, so the same text always gives the same
// bytes.
inline constexpr std::uint8_t kGzipCopyHeader[10] = {
    kGzipMagic[0], kGzipMagic[1], kGzipMethodDeflate, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff};

// Writes a member's trailer: the CRC-32 and the length (modulo 2^32) of its
// text, little-endian.
void write_gzip_trailer(std::uint8_t* trailer, std::uint32_t crc, std::uint64_t size);

// Reads one member header pushed in pieces split anywhere. Optional fields
// (extra field, name, comment) are skipped; the header checksum is verified;
// a name or comment longer than 65535 bytes is refused.
class GzipHeaderParser {
 public:
  enum class Status { NeedMore, Done, Failed };

  // Takes header bytes from `data`; returns how many it used. Once Done, the
  // rest of `data` is the deflate body. Nothing is used after Done or Failed.
  std::size_t feed(const std::uint8_t* data, std::size_t size);
  Status status() const { return status_; }
  // The fault when Failed; kGzipUnexpectedEof when the input ended early.
  std::string_view error() const { return error_; }
  // The input ended (no more feed() calls): a header still incomplete fails.
  void end_of_input();

 private:
  enum class Field { Fixed, ExtraLength, Extra, Name, Comment, HeaderCrc, Done };
  void fail(std::string_view error);
  void next_field();
  void take(std::uint8_t byte);

  Status status_ = Status::NeedMore;
  std::string_view error_;
  Field field_ = Field::Fixed;
  std::uint8_t fixed_[10] = {};
  std::size_t fixed_seen_ = 0;
  std::uint8_t flags_ = 0;
  std::uint32_t counter_ = 0;  // bytes of the current field seen, or left
  std::uint32_t extra_length_ = 0;
  std::uint16_t stored_crc_ = 0;
  std::uint32_t crc_ = 0;  // CRC-32 of the header bytes before its checksum
};

// Whether an 8-byte member trailer holds the CRC-32 and the length (modulo
// 2^32) of the member's text.
bool gzip_trailer_matches(const std::uint8_t* trailer, std::uint32_t crc, std::uint64_t size);

}  // namespace vtproj
