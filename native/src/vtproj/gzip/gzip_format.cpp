#include "vtproj/gzip/gzip_format.h"

#include "vtproj/gzip/crc32.h"

namespace vtproj {
namespace {

// Bounds a name or comment that never reaches its zero byte: 65535 bytes before the zero pass, one
// more fails.
constexpr std::uint32_t kMaxHeaderStringLength = 65535;

constexpr std::uint8_t kFlagText = 0x01;
constexpr std::uint8_t kFlagHeaderCrc = 0x02;
constexpr std::uint8_t kFlagExtra = 0x04;
constexpr std::uint8_t kFlagName = 0x08;
constexpr std::uint8_t kFlagComment = 0x10;
constexpr std::uint8_t kKnownFlags =
    kFlagText | kFlagHeaderCrc | kFlagExtra | kFlagName | kFlagComment;

std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

}  // namespace

void GzipHeaderParser::fail(std::string_view error) {
  status_ = Status::Failed;
  error_ = error;
}

void GzipHeaderParser::end_of_input() {
  if (status_ == Status::NeedMore) fail(kGzipUnexpectedEof);
}

// Moves on to the next field the flags ask for.
void GzipHeaderParser::next_field() {
  counter_ = 0;
  // Cases fall through in the order fields have in the header, until a flag matches. With flags
  // 0x0a, Fixed leads to Name, Name to HeaderCrc, and that to Done.
  switch (field_) {
    case Field::Fixed:
      if (flags_ & kFlagExtra) {
        field_ = Field::ExtraLength;
        return;
      }
      [[fallthrough]];
    case Field::ExtraLength:
    case Field::Extra:
      // A zero length must skip Extra, whose countdown would wrap below zero. The field test keeps
      // a finished Extra from being entered again.
      if (field_ == Field::ExtraLength && extra_length_ > 0) {
        field_ = Field::Extra;
        counter_ = extra_length_;
        return;
      }
      if (flags_ & kFlagName) {
        field_ = Field::Name;
        return;
      }
      [[fallthrough]];
    case Field::Name:
      if (flags_ & kFlagComment) {
        field_ = Field::Comment;
        return;
      }
      [[fallthrough]];
    case Field::Comment:
      if (flags_ & kFlagHeaderCrc) {
        field_ = Field::HeaderCrc;
        return;
      }
      [[fallthrough]];
    case Field::HeaderCrc:
    case Field::Done:
      field_ = Field::Done;
      status_ = Status::Done;
      return;
  }
}

void GzipHeaderParser::take(std::uint8_t byte) {
  if (field_ != Field::HeaderCrc) crc_ = crc32_update(crc_, &byte, 1);
  switch (field_) {
    case Field::Fixed:
      fixed_[fixed_seen_++] = byte;
      if (fixed_seen_ < sizeof fixed_) return;
      flags_ = fixed_[3];
      if (fixed_[0] != kGzipMagic[0] || fixed_[1] != kGzipMagic[1] || fixed_[2] != kGzipMethodDeflate ||
          (flags_ & ~kKnownFlags) != 0) {
        return fail(kGzipInvalidHeader);
      }
      return next_field();
    case Field::ExtraLength:
      extra_length_ |= std::uint32_t(byte) << (8 * counter_);
      if (++counter_ == 2) next_field();
      return;
    case Field::Extra:
      if (--counter_ == 0) next_field();
      return;
    case Field::Name:
    case Field::Comment:
      if (byte == 0) return next_field();
      if (++counter_ > kMaxHeaderStringLength) fail(kGzipFieldTooLong);
      return;
    case Field::HeaderCrc:
      stored_crc_ |= std::uint16_t(byte << (8 * counter_));
      if (++counter_ < 2) return;
      if (stored_crc_ != (crc_ & 0xffff)) return fail(kGzipChecksumMismatch);
      return next_field();
    case Field::Done:
      return;
  }
}

std::size_t GzipHeaderParser::feed(const std::uint8_t* data, std::size_t size) {
  std::size_t used = 0;
  while (used < size && status_ == Status::NeedMore) take(data[used++]);
  return used;
}

bool gzip_trailer_matches(const std::uint8_t* trailer, std::uint32_t crc, std::uint64_t size) {
  // The trailer holds the size modulo 2^32, so a text of 4 GiB and 5 bytes is stored as 5.
  return le32(trailer) == crc && le32(trailer + 4) == static_cast<std::uint32_t>(size);
}

void write_gzip_trailer(std::uint8_t* trailer, std::uint32_t crc, std::uint64_t size) {
  const auto length = static_cast<std::uint32_t>(size);
  for (int i = 0; i < 4; ++i) {
    trailer[i] = static_cast<std::uint8_t>(crc >> (8 * i));
    trailer[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
  }
}

}  // namespace vtproj
