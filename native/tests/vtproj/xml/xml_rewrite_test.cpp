// Rewriting every Version="44" to Version="43", whole and in pieces.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "xml_test_support.h"
#include "vtproj/xml/xml_version.h"

namespace vtproj {
namespace {

using xml_test::rewrite_in_pieces;
using xml_test::splittings;

struct Case {
  std::string_view doc;
  std::string_view expected;
};

// Matching works on raw bytes, not on XML structure: comments, CDATA and names that merely end in
// Version are rewritten, while single quotes, spaces around `=` and character references are left
// alone. In `Version="Version="44"` the first attempt fails at its tenth byte, and that same V
// must start a new match.
const Case kCases[] = {
    {"", ""},
    {"<Project Name=\"x\"/>", "<Project Name=\"x\"/>"},
    {"<Project Version=\"44\"><!-- Version=\"44\" --><a Version=\"44\"/>",
     "<Project Version=\"43\"><!-- Version=\"43\" --><a Version=\"43\"/>"},
    {"<P Version='44' Version = \"44\" Version=\"440\" Version=\"4\" version=\"44\"/>",
     "<P Version='44' Version = \"44\" Version=\"440\" Version=\"4\" version=\"44\"/>"},
    {"<a MinimumVersion=\"44\">", "<a MinimumVersion=\"43\">"},
    {"Version=\"44\"Version=\"44\"", "Version=\"43\"Version=\"43\""},
    {"VVersion=\"44\"", "VVersion=\"43\""},
    {"Version=\"Version=\"44\"", "Version=\"Version=\"43\""},
    {"<![CDATA[Version=\"44\"]]>Version=\"4", "<![CDATA[Version=\"43\"]]>Version=\"4"},
    {"Version=\"43\"", "Version=\"43\""},
    {"Version=\"44", "Version=\"44"},
    {"<Project Version=\"&#52;&#52;\">", "<Project Version=\"&#52;&#52;\">"},
};

TEST(XmlRewrite, ReplacesEveryDoubleQuotedVersion44) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.doc));
    std::string out = replace_version_in_xml(c.doc);
    EXPECT_EQ(out, c.expected);
    // 43 is as long as 44, so a rewrite never shifts any byte that follows.
    EXPECT_EQ(out.size(), c.doc.size());
  }
}

TEST(XmlRewrite, GivesTheWholeTextResultHoweverTheInputIsCut) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.doc));
    for (const auto& sizes : splittings(c.doc.size())) {
      std::string out = rewrite_in_pieces(c.doc, sizes);
      if (out != c.expected) {
        std::string cut;
        for (std::size_t size : sizes) cut += std::to_string(size) + " ";
        ADD_FAILURE() << "pieces: " << cut << "\ngot: " << out;
        // One failing cut is enough for a document; the loop goes on with the next case.
        break;
      }
    }
  }
}

// A long document with occurrences at every alignment, fed in uneven pieces.
TEST(XmlRewrite, StreamsLongDocuments) {
  std::string doc;
  for (int i = 0; i < 2000; ++i) {
    doc.append(static_cast<std::size_t>(i % 17), ' ');
    // The 17 indents and 3 texts have no common factor, so each text meets each indent. An indent
    // of 0 puts a text straight after the previous, possibly unfinished one.
    doc.append(i % 3 == 0 ? "Version=\"44\"" : i % 3 == 1 ? "Version=\"4" : "Versio");
  }
  std::string expected = replace_version_in_xml(doc);
  // Without a replacement in the document, the comparisons below would prove nothing.
  ASSERT_NE(expected, doc);
  // The pattern is 12 bytes long, so 11, 12 and 13 cut just below, at and above its length.
  for (std::size_t piece : {1, 5, 11, 12, 13, 4096}) {
    VersionRewriter rewriter;
    std::string out;
    for (std::size_t at = 0; at < doc.size(); at += piece) {
      rewriter.feed(std::string_view(doc).substr(at, piece), out);
    }
    // The document ends in `Version="4`, since 1999 % 3 is 1, and those unfinished bytes must be
    // in the output after this call.
    rewriter.finish(out);
    EXPECT_EQ(out, expected) << "piece size " << piece;
  }
}

}  // namespace
}  // namespace vtproj
