/*
 * Splits a start tag's content into attributes in one left-to-right pass, keeping byte offsets
 * instead of copies, so results must be read against the same tag bytes. The first fault ends the
 * pass, and its description, led by a byte position, replaces the attributes gathered so far.
 */
#include "vtproj/xml/xml_attributes.h"

#include <unordered_map>

namespace vtproj {
namespace {

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string at(std::size_t pos, std::string_view what) {
  return "position " + std::to_string(pos) + ": " + std::string(what);
}

std::string expected_eq(std::size_t pos) {
  return at(pos, "attribute key must be directly followed by `=` or space");
}

}  // namespace

std::variant<std::vector<XmlAttribute>, std::string> parse_xml_attributes(std::string_view tag) {
  const std::size_t n = tag.size();
  auto skip_space = [&](std::size_t pos) {
    while (pos < n && is_xml_space(tag[pos])) ++pos;
    return pos;
  };

  std::vector<XmlAttribute> attributes;
  // Keys are views into `tag`; each maps to the offset where that name first began, for the
  // duplicate message.
  std::unordered_map<std::string_view, std::size_t> first_key_at;
  std::size_t pos = 0;
  while (pos < n && !is_xml_space(tag[pos])) ++pos;  // the element name

  for (;;) {
    pos = skip_space(pos);
    if (pos == n) return attributes;

    // The key's first byte is taken whatever it is, even '='.
    XmlAttribute attr;
    attr.key_begin = pos++;
    while (pos < n && tag[pos] != '=' && !is_xml_space(tag[pos])) ++pos;
    // A key that runs to the end, as in `t a`, is reported at the tag's length, here 3.
    if (pos == n) return expected_eq(n);
    attr.key_end = pos;
    pos = skip_space(pos);
    if (pos == n || tag[pos] != '=') return expected_eq(pos);

    // A repeated name is reported before its value is looked at.
    auto [earlier, fresh] = first_key_at.try_emplace(attr.key(tag), attr.key_begin);
    if (!fresh) {
      return at(attr.key_begin, "duplicated attribute, previous declaration at position " +
                                     std::to_string(earlier->second));
    }

    pos = skip_space(pos + 1);
    if (pos == n) return at(n, "`=` must be followed by an attribute value");
    char quote = tag[pos];
    if (quote != '"' && quote != '\'') {
      return at(pos, "attribute value must be enclosed in `\"` or `'`");
    }
    // Only the same quote character closes the value, so `"it's"` is one value.
    std::size_t close = tag.find(quote, pos + 1);
    if (close == std::string_view::npos) {
      return at(n, std::string("missing closing quote `") + quote + "` in attribute value");
    }
    attr.quote = quote;
    attr.value_begin = pos + 1;
    attr.value_end = close;
    attributes.push_back(attr);
    // No white space is required next: in `t a="1"b="2"` the scan resumes at 7 and reads b.
    pos = close + 1;
  }
}

}  // namespace vtproj
