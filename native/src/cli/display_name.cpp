#include "cli/display_name.h"

#include <algorithm>

#include "vtproj/base/utf8.h"

namespace vtproj::cli {

namespace {

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

constexpr char kHexDigits[] = "0123456789abcdef";

void append_hex_escape(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0xf];
}

// The invisible characters that reorder the text around them (Unicode's
// Bidi_Control: U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069): a
// name holding one can show on a terminal as another name. Returns the code
// point of the one whose UTF-8 form starts at `text[i]`, or 0.
char32_t bidi_control_at(std::string_view text, std::size_t i) {
  if (i + 1 < text.size() && text[i] == '\xd8' && text[i + 1] == '\x9c') return 0x061c;
  if (i + 2 >= text.size() || text[i] != '\xe2') return 0;
  const auto second = static_cast<unsigned char>(text[i + 1]);
  const auto third = static_cast<unsigned char>(text[i + 2]);
  const char32_t code = 0x2000 | ((second & 0x3fu) << 6) | (third & 0x3fu);
  if ((second & 0xc0) != 0x80 || (third & 0xc0) != 0x80) return 0;
  const bool bidi = code == 0x200e || code == 0x200f || (code >= 0x202a && code <= 0x202e) ||
                    (code >= 0x2066 && code <= 0x2069);
  return bidi ? code : 0;
}

std::size_t utf8_length(char32_t code) { return code < 0x800 ? 2 : 3; }

void append_code_point_escape(std::string& out, char32_t code) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(code >> shift) & 0xf];
}

bool has_bidi_control(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (bidi_control_at(text, i) != 0) return true;
  }
  return false;
}

// Escapes control characters, the bidirectional controls (as \uHHHH), and
// every byte from 0x80 up when the text is not UTF-8 (so no broken sequence
// reaches the terminal); with `quoted`, also the quote and the backslash.
std::string escaped(std::string_view text, bool quoted) {
  const bool utf8 = is_valid_utf8(text);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (const char32_t code = utf8 ? bidi_control_at(text, i) : 0; code != 0) {
      append_code_point_escape(out, code);
      i += utf8_length(code) - 1;
      continue;
    }
    switch (c) {
      case '\n': out += "\\n"; continue;
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '"':
      case '\\':
        if (quoted) out += '\\';
        out += c;
        continue;
      default: break;
    }
    if (is_control(byte) || (!utf8 && byte >= 0x80)) {
      append_hex_escape(out, byte);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string display_name(std::string_view path) {
  const bool plain =
      is_valid_utf8(path) && !has_bidi_control(path) &&
      std::none_of(path.begin(), path.end(),
                   [](char c) { return is_control(static_cast<unsigned char>(c)); });
  if (plain) return std::string(path);
  return "\"" + escaped(path, true) + "\"";
}

std::string escape_control_characters(std::string_view text) { return escaped(text, false); }

}  // namespace vtproj::cli
