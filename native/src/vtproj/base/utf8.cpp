#include "vtproj/base/utf8.h"

#include <cstring>
#include <optional>

namespace vtproj {
namespace {

// What a byte that starts a character asks of the bytes after it: how many
// continue it, and the bounds of the first of them (tighter than 0x80..0xBF
// after some lead bytes, to reject overlong forms, surrogates and code
// points above U+10FFFF). None for a byte that cannot start a character of
// more than one byte.
struct LeadByte {
  int continuations;
  std::uint8_t first_low;
  std::uint8_t first_high;
};

std::optional<LeadByte> lead_byte(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return LeadByte{1, 0x80, 0xBF};
  if (lead == 0xE0) return LeadByte{2, 0xA0, 0xBF};  // overlong
  if (lead == 0xED) return LeadByte{2, 0x80, 0x9F};  // surrogates
  if (lead >= 0xE1 && lead <= 0xEF) return LeadByte{2, 0x80, 0xBF};
  if (lead == 0xF0) return LeadByte{3, 0x90, 0xBF};  // overlong
  if (lead == 0xF4) return LeadByte{3, 0x80, 0x8F};  // above U+10FFFF
  if (lead >= 0xF1 && lead <= 0xF3) return LeadByte{3, 0x80, 0xBF};
  return std::nullopt;
}

}  // namespace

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
      const auto starts = lead_byte(lead);
      if (!starts) {
        valid_ = false;
        return false;
      }
      pending_ = starts->continuations;
      next_low_ = starts->first_low;
      next_high_ = starts->first_high;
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
  while (cut > 0 && is_utf8_continuation(static_cast<unsigned char>(text[cut]))) --cut;
  return std::string(text.substr(0, cut)) + "\xE2\x80\xA6";  // U+2026, the ellipsis
}

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

std::string to_text_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char lead = p[i];
    if (lead < 0x80) {
      text += static_cast<char>(lead);
      ++i;
      continue;
    }
    // Take the longest valid start of a sequence; an incomplete or invalid
    // sequence becomes one replacement character.
    const auto starts = lead_byte(lead);
    const int need = starts ? starts->continuations : 0;
    unsigned char low = starts ? starts->first_low : 0x80;
    unsigned char high = starts ? starts->first_high : 0xBF;
    std::size_t j = i + 1;
    int got = 0;
    while (got < need && j < n && p[j] >= low && p[j] <= high) {
      ++j;
      ++got;
      low = 0x80;
      high = 0xBF;
    }
    if (need > 0 && got == need) {
      text.append(bytes.substr(i, j - i));
    } else {
      text += "\xEF\xBF\xBD";  // U+FFFD
    }
    i = j;
  }
  return text;
}

}  // namespace vtproj
