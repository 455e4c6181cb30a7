// Attribute faults of the first Project start tag, with their positions.
#include <string>
#include <string_view>
#include <variant>

#include <gtest/gtest.h>

#include "xml_test_support.h"
#include "vtproj/xml/xml_attributes.h"
#include "vtproj/xml/xml_version.h"

namespace vtproj {
namespace {

using xml_test::describe;
using xml_test::expect_same_in_pieces;
using xml_test::test_errors;

// Flattens either outcome of the parser into one comparable text: the fault as it stands, or the
// attributes in order. The tag is passed again to read each key and value, so it must be the same
// text that was parsed.
std::string describe_attributes(std::string_view tag) {
  auto parsed = parse_xml_attributes(tag);
  if (auto* fault = std::get_if<std::string>(&parsed)) return *fault;
  std::string all;
  for (const XmlAttribute& attr : std::get<std::vector<XmlAttribute>>(parsed)) {
    // The quote character is kept so that a='1' and a="1" give different texts; `Project
    // a='1'b="2"` becomes `a='1';b="2";`.
    all += std::string(attr.key(tag)) + "=" + attr.quote + std::string(attr.raw_value(tag)) + attr.quote + ";";
  }
  return all;
}

// The cases fix what the parser tolerates: no space between a closing quote and the next key,
// whitespace on both sides of `=`, the other quote or `>` inside a value, and keys that differ
// only in case.
TEST(XmlAttributes, ParsesQuotedValuesInOrder) {
  struct Case {
    std::string_view tag;
    std::string_view expected;
  } cases[] = {
      {"Project", ""},
      {"Project   \t", ""},
      {"Project Version=\"44\"", "Version=\"44\";"},
      {"Project a='1'b=\"2\"", "a='1';b=\"2\";"},
      {"Project\n a \t=\r\n '>\"' ", "a='>\"';"},
      {"Project a=\"\"", "a=\"\";"},
      {"Project a=\"x\" A=\"y\"", "a=\"x\";A=\"y\";"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag));
    EXPECT_EQ(describe_attributes(c.tag), c.expected);
  }
}

constexpr std::string_view kExpectedEq = ": attribute key must be directly followed by `=` or space";
constexpr std::string_view kUnquoted = ": attribute value must be enclosed in `\"` or `'`";

// Positions are byte offsets into the tag content, with the P of Project at 0. In `Project
// Version=44` the key starts at 8, `=` is at 15 and the unquoted value is reported at 16. A
// missing closing quote is reported at the end of the content, which is 19 for `Project
// Version="44`.
TEST(XmlAttributes, ReportsFaultsWithTagPositions) {
  struct Case {
    std::string_view tag;
    std::string expected;
  } cases[] = {
      {"Project Version", "position 15" + std::string(kExpectedEq)},
      {"Project Version  ", "position 17" + std::string(kExpectedEq)},
      {"Project Version \"44\"", "position 16" + std::string(kExpectedEq)},
      {"Project Version=", "position 16: `=` must be followed by an attribute value"},
      {"Project Version= \t", "position 18: `=` must be followed by an attribute value"},
      {"Project Version=44", "position 16" + std::string(kUnquoted)},
      {"Project Version= 44\"", "position 17" + std::string(kUnquoted)},
      {"Project Version=\"44", "position 19: missing closing quote `\"` in attribute value"},
      {"Project Version='44\"", "position 20: missing closing quote `'` in attribute value"},
      {"Project Version=\"44\" Version=\"45\"",
       "position 21: duplicated attribute, previous declaration at position 8"},
      {"Project a=\"1\" b='2' a='3'", "position 20: duplicated attribute, previous declaration at position 8"},
      // A repeated key is reported before its value is looked at.
      {"Project Version=\"44\" Version=45", "position 21: duplicated attribute, previous declaration at position 8"},
      // The key's first byte belongs to the key, even when it is '='.
      {"Project =\"44\" a=\"b\"", "position 14" + std::string(kExpectedEq)},
      {"Project =", "position 9" + std::string(kExpectedEq)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag));
    EXPECT_EQ(describe_attributes(c.tag), c.expected);
  }
}

// Positions stay relative to the tag content, so the leading `<` is not counted. In `<Project
// k'="v'>` the apostrophes pair up while the reader looks for the closing `>`, but the attribute
// parser takes k' as the key and finds the double quote never closed, at position 14.
TEST(XmlAttributes, AnyFaultInTheProjectTagWinsOverAGoodVersion) {
  struct Case {
    std::string_view doc;
    std::string expected;
  } cases[] = {
      {"<Project Version=\"44\" Version=\"45\">",
       "ATTRS: position 21: duplicated attribute, previous declaration at position 8"},
      {"<Project Version=\"44\" Name=x>", "ATTRS: position 26" + std::string(kUnquoted)},
      {"<Project Version=\"44\" Name>", "ATTRS: position 25" + std::string(kExpectedEq)},
      {"<Project k'=\"v'>", "ATTRS: position 14: missing closing quote `\"` in attribute value"},
      {"<Project Version=\"44\"Name=\"x\">", "version 44"},
      // A later Project tag with bad attributes is never read.
      {"<Project Version=\"44\"><Project Version=x>", "version 44"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.doc));
    EXPECT_EQ(describe(extract_version_from_xml(c.doc, test_errors())), c.expected);
    // The same document is then read in many pieces, so a fault must keep its text and position
    // even when a cut falls inside the tag.
    expect_same_in_pieces(c.doc);
  }
}

}  // namespace
}  // namespace vtproj
