// Attributes of one start tag, parsed by XML rules (every value quoted, no
// repeated names). Positions are byte offsets in the tag content, the bytes
// between '<' and '>' starting with the element name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vtproj {

struct XmlAttribute {
  std::size_t key_begin = 0;
  std::size_t key_end = 0;
  std::size_t value_begin = 0;  // first byte after the opening quote
  std::size_t value_end = 0;    // the closing quote
  char quote = '"';

  std::string_view key(std::string_view tag) const { return tag.substr(key_begin, key_end - key_begin); }
  std::string_view raw_value(std::string_view tag) const {
    return tag.substr(value_begin, value_end - value_begin);
  }
};

// All attributes in document order, or the description of the first fault.
std::variant<std::vector<XmlAttribute>, std::string> parse_xml_attributes(std::string_view tag);

}  // namespace vtproj
