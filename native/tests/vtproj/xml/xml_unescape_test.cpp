// Entity and character references in attribute values.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "xml_test_support.h"
#include "vtproj/xml/xml_unescape.h"
#include "vtproj/xml/xml_version.h"

namespace vtproj {
namespace {

// The "value " prefix keeps a successful result from being mistaken for an error text, even when
// the value is empty.
std::string describe_unescape(std::string_view raw) {
  XmlUnescapeResult result = unescape_xml_value(raw);
  return result.ok() ? "value " + result.value : result.error;
}

// Character references come out as UTF-8, so `&#xaB;` gives the two bytes C2 AB, and hex digits
// may be of either case. Replaced text is not scanned again: `&amp;lt;` stops at `&lt;` and does
// not go on to `<`.
TEST(XmlUnescape, ReplacesPredefinedEntitiesAndCharacterReferences) {
  struct Case {
    std::string_view raw;
    std::string_view expected;
  } cases[] = {
      {"44", "value 44"},
      {";44;", "value ;44;"},
      {"&lt;&gt;&amp;&apos;&quot;", "value <>&'\""},
      {"&#52;&#52;", "value 44"},
      {"&#x34;&#x0034;", "value 44"},
      {"&#xaB;&#xAb;", "value \xC2\xAB\xC2\xAB"},
      {"&#233;|&#x20AC;|&#x10FFFF;", "value \xC3\xA9|\xE2\x82\xAC|\xF4\x8F\xBF\xBF"},
      {"&amp;lt;", "value &lt;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.raw));
    EXPECT_EQ(describe_unescape(c.raw), c.expected);
  }
}

constexpr std::string_view kCharRef = "invalid character reference: ";

// Ranges are byte offsets into the raw value with the end excluded. For an unknown entity they
// cover the name alone: in `44&bogus;` the ampersand is at 2 and the name is 3..8. For a missing
// semicolon they run from the ampersand to the end of the value, so `a&b&c;` gives 1..6 although
// the second ampersand ends the search. Digits are judged one by one: 42949672950x overflows
// before its x is reached, while 4294967295 still fits and the x is blamed. Surrogates (55296 to
// 57343) and numbers above 0x10FFFF parse as integers but are refused as codepoints.
TEST(XmlUnescape, ReportsBadReferences) {
  struct Case {
    std::string_view raw;
    std::string expected;
  } cases[] = {
      {"44&bogus;", "at 3..8: unrecognized entity `bogus`"},
      {"&LT;", "at 1..3: unrecognized entity `LT`"},
      {"x&;", "at 2..2: unrecognized entity ``"},
      {"&amp", "Error while escaping character at range 0..4: Cannot find ';' after '&'"},
      {"a&b&c;", "Error while escaping character at range 1..6: Cannot find ';' after '&'"},
      {"&lt;&", "Error while escaping character at range 4..5: Cannot find ';' after '&'"},
      {"&#;", std::string(kCharRef) + "cannot parse integer from empty string"},
      {"&#x;", std::string(kCharRef) + "cannot parse integer from empty string"},
      {"&#-1;", std::string(kCharRef) + "unexpected number sign"},
      {"&#+52;", std::string(kCharRef) + "unexpected number sign"},
      {"&#x+34;", std::string(kCharRef) + "unexpected number sign"},
      {"&#12a;", std::string(kCharRef) + "invalid digit found in string"},
      {"&#X34;", std::string(kCharRef) + "invalid digit found in string"},
      {"&#xG;", std::string(kCharRef) + "invalid digit found in string"},
      {"&# 52;", std::string(kCharRef) + "invalid digit found in string"},
      {"&#4294967296;", std::string(kCharRef) + "number too large to fit in target type"},
      {"&#x100000000;", std::string(kCharRef) + "number too large to fit in target type"},
      // Scanning left to right: the first problem met decides.
      {"&#42949672950x;", std::string(kCharRef) + "number too large to fit in target type"},
      {"&#4294967295x;", std::string(kCharRef) + "invalid digit found in string"},
      {"&#0;", std::string(kCharRef) + "0x0 character is not permitted in XML"},
      {"&#x0000;", std::string(kCharRef) + "0x0 character is not permitted in XML"},
      {"&#xD800;", std::string(kCharRef) + "`55296` is not a valid codepoint"},
      {"&#57343;", std::string(kCharRef) + "`57343` is not a valid codepoint"},
      {"&#x110000;", std::string(kCharRef) + "`1114112` is not a valid codepoint"},
      {"&#xFFFFFFFF;", std::string(kCharRef) + "`4294967295` is not a valid codepoint"},
      // The first bad reference is reported, even after good ones.
      {"&#52;&nope;&#0;", "at 6..10: unrecognized entity `nope`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.raw));
    // Errors are compared as whole texts, so a change of wording in the unescaper fails here too.
    EXPECT_EQ(describe_unescape(c.raw), c.expected);
  }
}

// An unescape fault surfaces through the version reader behind its own catalogue text. The range
// still counts from the start of the attribute value, not of the document, so `44&bogus;` gives
// 3..8 here as it does alone.
TEST(XmlUnescape, VersionValueFaultsAreReportedWithTheUnescapeText) {
  using xml_test::describe;
  EXPECT_EQ(describe(extract_version_from_xml("<Project Version=\"44&bogus;\">", xml_test::test_errors())),
            "UNESCAPE: at 3..8: unrecognized entity `bogus`");
  EXPECT_EQ(describe(extract_version_from_xml("<Project Version='&#0;'>", xml_test::test_errors())),
            "UNESCAPE: invalid character reference: 0x0 character is not permitted in XML");
  // Only the Version value is unescaped.
  EXPECT_EQ(describe(extract_version_from_xml("<Project a=\"&bogus;\" Version=\"44\">", xml_test::test_errors())),
            "version 44");
}

}  // namespace
}  // namespace vtproj
