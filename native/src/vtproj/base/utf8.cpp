#include "vtproj/base/utf8.h"

#include <cstring>

namespace vtproj {

bool Utf8Validator::feed(std::string_view piece) {
  if (!valid_) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
  const unsigned char* end = p + piece.size();
  while (p < end) {
    if (pending_ == 0) {
      // Fast path: skip ASCII eight bytes at a time.
      while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ULL) break;
        p += 8;
      }
      if (p == end) break;
      const unsigned char lead = *p++;
      if (lead < 0x80) continue;
      next_low_ = 0x80;
      next_high_ = 0xBF;
      if (lead >= 0xC2 && lead <= 0xDF) {
        pending_ = 1;
      } else if (lead >= 0xE0 && lead <= 0xEF) {
        pending_ = 2;
        if (lead == 0xE0) next_low_ = 0xA0;   // overlong
        if (lead == 0xED) next_high_ = 0x9F;  // surrogates
      } else if (lead >= 0xF0 && lead <= 0xF4) {
        pending_ = 3;
        if (lead == 0xF0) next_low_ = 0x90;   // overlong
        if (lead == 0xF4) next_high_ = 0x8F;  // above U+10FFFF
      } else {
        valid_ = false;
        return false;
      }
    } else {
      const unsigned char byte = *p++;
      if (byte < next_low_ || byte > next_high_) {
        valid_ = false;
        return false;
      }
      next_low_ = 0x80;
      next_high_ = 0xBF;
      --pending_;
    }
  }
  return true;
}

bool is_valid_utf8(std::string_view text) {
  Utf8Validator validator;
  validator.feed(text);
  return validator.finish();
}

std::string shorten_for_message(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  std::size_t cut = max_bytes;
  // Back off continuation bytes (10xxxxxx) so no character is split.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "\xE2\x80\xA6";  // U+2026, the ellipsis
}

}  // namespace vtproj
