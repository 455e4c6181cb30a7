#include "cli/display_name.h"

#include <algorithm>

#include "vtproj/utf8.h"

namespace vtproj::cli {

namespace {

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

void append_hex_escape(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xf];
}

// Escapes control characters, and every byte from 0x80 up when the text is
// not UTF-8 (so no broken sequence reaches the terminal); with `quoted`, also
// the quote and the backslash.
std::string escaped(std::string_view text, bool quoted) {
  const bool utf8 = is_valid_utf8(text);
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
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
      is_valid_utf8(path) && std::none_of(path.begin(), path.end(), [](char c) {
        return is_control(static_cast<unsigned char>(c));
      });
  if (plain) return std::string(path);
  return "\"" + escaped(path, true) + "\"";
}

std::string escape_control_characters(std::string_view text) { return escaped(text, false); }

}  // namespace vtproj::cli
