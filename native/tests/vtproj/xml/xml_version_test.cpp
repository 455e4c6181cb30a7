// Reading the version number of the first Project start tag, and where its
// value sits in the document.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "xml_test_support.h"
#include "vtproj/xml/xml_version.h"

namespace vtproj {
namespace {

using xml_test::describe;
using xml_test::expect_same_in_pieces;
using xml_test::test_errors;

// The raw value is inserted without escaping, so references reach the reader as written; a double
// quote in it would end the attribute early.
std::string project_with_version(std::string_view raw_value) {
  return "<?xml version=\"1.0\"?>\n<Project Version=\"" + std::string(raw_value) + "\" Name=\"n\">";
}

// References are replaced before the number is parsed, so `&#43;4&#x34;` becomes +44 and is
// accepted, while `&#x20;44` gains a leading space and is not. One plus sign and any leading zeros
// are allowed. The limit applies to the number, not to its length: 00004294967295 is read,
// 4294967296 is not. A value that is no such number gives the same result as a missing one.
TEST(XmlVersion, ParsesTheValueAsUnsigned32BitDecimal) {
  struct Case {
    std::string_view raw;
    std::string_view expected;
  } cases[] = {
      {"44", "version 44"},
      {"+44", "version 44"},
      {"044", "version 44"},
      {"0", "version 0"},
      {"4294967295", "version 4294967295"},
      {"00004294967295", "version 4294967295"},
      {"&#52;&#52;", "version 44"},
      {"&#43;4&#x34;", "version 44"},
      {" 44", "NOTFOUND"},
      {"44 ", "NOTFOUND"},
      {"-44", "NOTFOUND"},
      {"44.0", "NOTFOUND"},
      {"", "NOTFOUND"},
      {"+", "NOTFOUND"},
      {"++44", "NOTFOUND"},
      {"-0", "NOTFOUND"},
      {"4294967296", "NOTFOUND"},
      {"99999999999999999999", "NOTFOUND"},
      {"0x2C", "NOTFOUND"},
      {"&#x20;44", "NOTFOUND"},
  };
  for (const Case& c : cases) {
    std::string doc = project_with_version(c.raw);
    SCOPED_TRACE(doc);
    EXPECT_EQ(describe(extract_version_from_xml(doc, test_errors())), c.expected);
    expect_same_in_pieces(doc);
  }
}

// The span holds byte offsets into the whole document and covers the value before unescaping. A
// byte order mark counts: in the second case the value +44 sits at 46..49.
TEST(XmlVersion, RecordsWhereTheRawValueSits) {
  struct Case {
    std::string_view doc;
    std::string_view expected_raw;
    char quote;
  } cases[] = {
      {"<Project Version=\"44\">", "44", '"'},
      {"\xEF\xBB\xBF<!-- x --><a><Project  Name='n' Version = '+44' >", "+44", '\''},
      {"<Project\tVersion=\"&#52;&#52;\"/><Project Version=\"&#52;&#52;\">", "&#52;&#52;", '"'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.doc));
    VersionReader reader(test_errors());
    reader.feed(c.doc);
    reader.finish();
    ASSERT_EQ(describe(reader.result()), "version 44");
    ASSERT_TRUE(reader.value_span().has_value());
    const VersionValueSpan& span = *reader.value_span();
    EXPECT_EQ(c.doc.substr(span.begin, span.end - span.begin), c.expected_raw);
    // The end is exclusive and so lands on the closing quote.
    EXPECT_EQ(c.doc[span.end], c.quote);
    EXPECT_EQ(span.quote, c.quote);
    expect_same_in_pieces(c.doc);
  }
}

// The four documents fail differently: an unusable value, no Version attribute, no Project tag,
// and a markup fault.
TEST(XmlVersion, NoSpanWithoutAVersion) {
  for (std::string_view doc : {"<Project Version=\"x\">", "<Project>", "<a>", "<!x>"}) {
    SCOPED_TRACE(std::string(doc));
    VersionReader reader(test_errors());
    reader.feed(doc);
    reader.finish();
    EXPECT_FALSE(reader.value_span().has_value());
  }
}

// A Project tag could still follow `<a>`, so only finish can settle the result as not found.
TEST(XmlVersion, NotDecidedUntilTheEndWithoutAProjectTag) {
  VersionReader reader(test_errors());
  EXPECT_FALSE(reader.feed("<a>"));
  EXPECT_FALSE(reader.decided());
  reader.finish();
  EXPECT_TRUE(reader.decided());
  EXPECT_EQ(describe(reader.result()), "NOTFOUND");
}

}  // namespace
}  // namespace vtproj
