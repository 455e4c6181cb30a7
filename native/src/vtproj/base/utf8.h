// UTF-8: validation (whole or in pieces), encoding, lossy decoding, and
// cutting text at character boundaries. Every UTF-8 helper of the program
// lives here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vtproj {

inline constexpr std::string_view kInvalidUtf8Description = "stream did not contain valid UTF-8";

// Checks text that arrives in pieces split anywhere, even inside a character.
class Utf8Validator {
 public:
  // Returns false once the text seen so far cannot be valid UTF-8.
  bool feed(std::string_view piece);
  // Returns false when the text ended inside a character or was invalid.
  bool finish() const { return valid_ && pending_ == 0; }
  bool valid() const { return valid_; }

 private:
  bool valid_ = true;
  // Continuation bytes still expected, and the bounds the next one must meet
  // (tighter than 0x80..0xBF right after some lead bytes, to reject overlong
  // forms, surrogates and code points above U+10FFFF).
  int pending_ = 0;
  std::uint8_t next_low_ = 0x80;
  std::uint8_t next_high_ = 0xBF;
};

bool is_valid_utf8(std::string_view text);

// Whether `byte` continues a character (10xxxxxx) rather than starting one.
constexpr bool is_utf8_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Appends the UTF-8 form of `code` (a Unicode scalar value: at most
// U+10FFFF, not a surrogate; the caller checks).
void append_utf8(std::string& out, char32_t code);

// The bytes as text, each invalid UTF-8 sequence replaced by U+FFFD.
std::string to_text_lossy(std::string_view bytes);

// A text quoted in a message, shortened past `max_bytes` to its first bytes up
// to a character boundary, followed by "…".
std::string shorten_for_message(std::string_view text, std::size_t max_bytes = 100);

}  // namespace vtproj
