/*
 * Expands the references in an attribute value in one left-to-right pass, copying the literal runs
 * between them in bulk. Numeric references are parsed, range-checked and appended as UTF-8; the
 * rest must match one of five names. The first bad reference ends the pass, its description
 * travelling up as text, and the value then holds only part of the result.
 */
#include "vtproj/xml/xml_unescape.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "vtproj/base/utf8.h"

namespace vtproj {
namespace {

constexpr std::string_view kCharRef = "invalid character reference: ";

std::string range_text(std::size_t begin, std::size_t end) {
  return std::to_string(begin) + ".." + std::to_string(end);
}

int digit_value(char c, unsigned base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v >= 0 && static_cast<unsigned>(v) < base ? v : -1;
}

// Unsigned 32-bit parse, left to right: a bad digit is reported at the byte
// where it appears, an overflow at the digit that causes it.
std::optional<std::string> parse_u32(std::string_view digits, unsigned base, std::uint32_t& out) {
  if (digits.empty()) return "cannot parse integer from empty string";
  std::uint64_t value = 0;
  for (char c : digits) {
    int d = digit_value(c, base);
    if (d < 0) return "invalid digit found in string";
    value = value * base + static_cast<unsigned>(d);
    // Checking after every digit keeps the 64-bit value from wrapping on long input, since the
    // last accepted value times 16 plus 15 still fits.
    if (value > UINT32_MAX) return "number too large to fit in target type";
  }
  out = static_cast<std::uint32_t>(value);
  return std::nullopt;
}

// Returns the error description, or appends the character to `out`.
std::optional<std::string> append_char_ref(std::string_view ref, std::string& out) {
  unsigned base = 10;
  // Only a lowercase x selects hexadecimal: x41 gives 65, while X41 stays decimal and fails at the
  // X.
  if (!ref.empty() && ref[0] == 'x') {
    base = 16;
    ref.remove_prefix(1);
  }
  if (!ref.empty() && (ref[0] == '+' || ref[0] == '-')) {
    return std::string(kCharRef) + "unexpected number sign";
  }
  std::uint32_t code = 0;
  if (auto error = parse_u32(ref, base, code)) return std::string(kCharRef) + *error;
  if (code == 0) return std::string(kCharRef) + "0x0 character is not permitted in XML";
  // Surrogates are not characters and have no valid UTF-8 form. The number is printed in decimal
  // even for a hexadecimal reference, so xD800 is reported as 55296.
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
    return std::string(kCharRef) + "`" + std::to_string(code) + "` is not a valid codepoint";
  }
  append_utf8(out, code);
  return std::nullopt;
}

std::optional<char> predefined_entity(std::string_view name) {
  if (name == "lt") return '<';
  if (name == "gt") return '>';
  if (name == "amp") return '&';
  if (name == "apos") return '\'';
  if (name == "quot") return '"';
  return std::nullopt;
}

}  // namespace

XmlUnescapeResult unescape_xml_value(std::string_view raw) {
  XmlUnescapeResult result;
  std::string& out = result.value;
  out.reserve(raw.size());
  std::size_t copied = 0;
  for (std::size_t amp = raw.find('&'); amp != std::string_view::npos; amp = raw.find('&', copied)) {
    // The reference ends at the next ';', unless another '&' comes first.
    std::size_t end = raw.find_first_of("&;", amp + 1);
    // A bare '&' must not borrow a later reference's semicolon: in a&b&lt; the search stops at the
    // second '&', and the error names 1..7, up to the value's end.
    if (end == std::string_view::npos || raw[end] != ';') {
      result.error = "Error while escaping character at range " + range_text(amp, raw.size()) +
                     ": Cannot find ';' after '&'";
      return result;
    }
    out.append(raw.substr(copied, amp - copied));
    std::string_view name = raw.substr(amp + 1, end - amp - 1);
    if (!name.empty() && name[0] == '#') {
      if (auto error = append_char_ref(name.substr(1), out)) {
        result.error = *error;
        return result;
      }
    } else if (auto c = predefined_entity(name)) {
      out.push_back(*c);
    } else {
      result.error = "at " + range_text(amp + 1, end) + ": unrecognized entity `" +
                     shorten_for_message(name) + "`";
      return result;
    }
    // Resuming past the semicolon means expanded text is never scanned again, so &amp;lt; becomes
    // &lt; and not '<'.
    copied = end + 1;
  }
  out.append(raw.substr(copied));
  return result;
}

}  // namespace vtproj
