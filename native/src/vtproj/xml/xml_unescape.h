// Replacing entity and character references in an attribute value.
#pragma once

#include <string>
#include <string_view>

namespace vtproj {

struct XmlUnescapeResult {
  std::string value;  // the unescaped value, when `error` is empty
  std::string error;  // the description of the first bad reference
  bool ok() const { return error.empty(); }
};

// Replaces the five predefined entities (lt, gt, amp, apos, quot) and decimal
// (&#N;) and hexadecimal (&#xH;) character references. Ranges in error texts
// are byte offsets within `raw`.
XmlUnescapeResult unescape_xml_value(std::string_view raw);

}  // namespace vtproj
