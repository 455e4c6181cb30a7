// Reading up to the first Project start tag: which constructs are skipped,
// and the reader's fault texts before that tag.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "xml_test_support.h"
#include "vtproj/xml/xml_pull_reader.h"
#include "vtproj/xml/xml_version.h"

namespace vtproj {
namespace {

using xml_test::describe;
using xml_test::expect_same_in_pieces;
using xml_test::test_errors;

struct Case {
  std::string_view doc;
  std::string_view expected;
};

void check_cases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.doc));
    EXPECT_EQ(describe(extract_version_from_xml(c.doc, test_errors())), c.expected);
    expect_same_in_pieces(c.doc);
  }
}

constexpr std::string_view kPiUnclosed =
    "XMLPARSE: syntax error: processing instruction or xml declaration not closed: `?>` not found "
    "before end of input";
constexpr std::string_view kCommentUnclosed =
    "XMLPARSE: syntax error: comment not closed: `-->` not found before end of input";
constexpr std::string_view kCdataUnclosed =
    "XMLPARSE: syntax error: CDATA not closed: `]]>` not found before end of input";
constexpr std::string_view kDoctypeUnclosed =
    "XMLPARSE: syntax error: DOCTYPE not closed: `>` not found before end of input";
constexpr std::string_view kTagUnclosed =
    "XMLPARSE: syntax error: tag not closed: `>` not found before end of input";
constexpr std::string_view kUnknownMarkup = "XMLPARSE: syntax error: unknown or missed symbol in markup";
constexpr std::string_view kNoDoctypeName =
    "XMLPARSE: ill-formed document: `<!DOCTYPE>` declaration does not contain a name of a document "
    "type";

TEST(XmlPullReader, SkipsEverythingBeforeTheProjectStartTag) {
  check_cases({
      {R"(<?xml version="1.0" encoding="UTF-8"?><Project Version="44">)", "version 44"},
      {"\xEF\xBB\xBF<Project Version=\"44\">", "version 44"},
      {"<?" "?><Project Version=\"44\">", "version 44"},  // "<??>"
      {"<?pi a > b ?><Project Version=\"44\">", "version 44"},
      {"<!----><Project Version=\"44\">", "version 44"},
      {"<!-- <Project Version=\"45\"> -- - -> -\n-> --><Project Version=\"44\">", "version 44"},
      {"<![CDATA[<Project Version=\"45\">]]]><Project Version=\"44\">", "version 44"},
      {"<!DOCTYPE p [<!ENTITY a \"<>\">]><Project Version=\"44\">", "version 44"},
      {"<!doctype html><Project Version=\"44\">", "version 44"},
      {"<!DOCTYPEp><Project Version=\"44\">", "version 44"},
      {"text <Project Version=\"44\">", "version 44"},
      {"<a b=\"x>y\" c='<Project Version=\"45\">'><Project Version=\"44\"></a>", "version 44"},
      {"<a\"b c>\"d></a\"b><Project Version=\"44\">", "version 44"},
  });
}

// "-->", "]]>" and "?>" must come after the opening "<!--", "<![CDATA[" and
// "<?" without sharing bytes with them.
TEST(XmlPullReader, TerminatorsDoNotOverlapTheOpeningSequence) {
  check_cases({
      {"<!--><Project Version=\"44\">-->", "NOTFOUND"},
      {"<!---><Project Version=\"44\">", kCommentUnclosed},
      {"<![CDATA[]><Project Version=\"44\">", kCdataUnclosed},
      {"<?>", kPiUnclosed},
      {"<?><Project Version=\"44\">?>", kPiUnclosed},
  });
}

TEST(XmlPullReader, ReportsUnclosedConstructs) {
  check_cases({
      {"<?xml version=\"1.0\"", kPiUnclosed},
      {"<?", kPiUnclosed},
      {"<!-- c -> <Project Version=\"44\">", kCommentUnclosed},
      {"<!--", kCommentUnclosed},
      {"<![CDATA[ x ]] > <Project Version=\"44\">", kCdataUnclosed},
      {"<!DOCTYPE p [<!ENTITY a \"b\">] <Project Version=\"44\">", kDoctypeUnclosed},
      {"<!DOCTYPE", kDoctypeUnclosed},
      {"<Project Version=\"44\"", kTagUnclosed},
      {"<", kTagUnclosed},
      {"<a b=\">", kTagUnclosed},
      {"<a b=\"x\" c='>", kTagUnclosed},
      {"<a></a", kTagUnclosed},
  });
}

TEST(XmlPullReader, ReportsBadMarkupDeclarations) {
  check_cases({
      {"<!x><Project Version=\"44\">", kUnknownMarkup},
      {"<!", kUnknownMarkup},
      {"<!><Project Version=\"44\">", kUnknownMarkup},
      {"<!DOCTYPE>", kNoDoctypeName},
      {"<!DOCTYPE \r\n\t ><Project Version=\"44\">", kNoDoctypeName},
      // A declaration is chosen by its first byte after "<!"; a keyword that
      // then goes wrong reads as that declaration left unclosed.
      {"<!-x--><Project Version=\"44\">", kCommentUnclosed},
      {"<!-", kCommentUnclosed},
      {"<![CDAT[ ]]><Project Version=\"44\">", kCdataUnclosed},
      {"<![cdata[ ]]><Project Version=\"44\">", kCdataUnclosed},
      {"<![CDAT", kCdataUnclosed},
      {"<!DOCTYPO x><Project Version=\"44\">", kDoctypeUnclosed},
      {"<!Dx", kDoctypeUnclosed},
  });
}

TEST(XmlPullReader, ChecksEndTagsAgainstOpenElements) {
  check_cases({
      {"</a>", "XMLPARSE: ill-formed document: close tag `</a>` does not match any open tag"},
      {"<a></a></b >", "XMLPARSE: ill-formed document: close tag `</b>` does not match any open tag"},
      {"<a><b></a><Project Version=\"44\">",
       "XMLPARSE: ill-formed document: expected `</b>`, but `</a>` was found"},
      {"<a></a b>", "XMLPARSE: ill-formed document: expected `</a>`, but `</a b>` was found"},
      {"<a></A>", "XMLPARSE: ill-formed document: expected `</a>`, but `</A>` was found"},
      {"<></x>", "XMLPARSE: ill-formed document: expected `</>`, but `</x>` was found"},
      {"<a><b></b \t\r\n><c/></a ><Project Version=\"44\">", "version 44"},
      {"<><Project Version=\"1\"></>", "version 1"},
      // Only what comes before the Project start tag is checked.
      {"<Project Version=\"44\"></a><!-- unclosed", "version 44"},
      // Elements still open at the end are not a fault.
      {"<a><b>text", "NOTFOUND"},
      {"", "NOTFOUND"},
  });
}

TEST(XmlPullReader, TakesOnlyTheFirstProjectStartTag) {
  check_cases({
      {"<Project Version=\"44\"/>", "NOTFOUND"},
      {"<Project Version=\"44\" />", "NOTFOUND"},
      {"<Project/><Project Version=\"44\">", "version 44"},
      {"<Project Version=\"45\"/><Project Version=\"44\">", "version 44"},
      {"<Project Name=\"x\"><Project Version=\"44\">", "NOTFOUND"},
      {"<Project><Project Version=\"44\">", "NOTFOUND"},
      {"<Project\nVersion = '44'\n>", "version 44"},
      {"<project Version=\"44\"><Project Version=\"43\">", "version 43"},
      {"<x:Project Version=\"44\">", "NOTFOUND"},
      {"<ProjectX Version=\"44\"></ProjectX><Project Version=\"43\">", "version 43"},
      {"<Project version=\"44\">", "NOTFOUND"},
      {"<Project x:Version=\"44\">", "NOTFOUND"},
  });
}

// Skipped constructs are scanned, not kept: feeding a large one piece by
// piece must leave the reader undecided and then read the tag after it.
TEST(XmlPullReader, ScansLargeSkippedConstructsInPieces) {
  const std::string filler(1 << 20, 'x');
  for (std::string_view open_close : {"<!--|-->", "<![CDATA[|]]>", "<?pi |?>", "<a b='|'/>", "|"}) {
    SCOPED_TRACE(std::string(open_close));
    std::size_t bar = open_close.find('|');
    VersionReader reader(test_errors());
    EXPECT_FALSE(reader.feed(open_close.substr(0, bar)));
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(reader.feed(filler));
    EXPECT_FALSE(reader.feed(open_close.substr(bar + 1)));
    EXPECT_TRUE(reader.feed("<Project Version=\"44\">"));
    EXPECT_EQ(describe(reader.result()), "version 44");
    ASSERT_TRUE(reader.value_span().has_value());
    EXPECT_EQ(reader.value_span()->begin, open_close.size() - 1 + 8 * filler.size() + 18);
  }
}

TEST(XmlPullReader, IgnoresInputOnceDecided) {
  VersionReader reader(test_errors());
  EXPECT_TRUE(reader.feed("<Project Version=\"44\">"));
  EXPECT_TRUE(reader.feed("</a><!-- "));
  reader.finish();
  EXPECT_EQ(describe(reader.result()), "version 44");
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// The reader's own verdict on a document, fed whole and byte by byte.
std::string read_with_limits(std::string_view doc, XmlPullLimits limits) {
  std::string verdicts[2];
  for (int bytewise = 0; bytewise < 2; ++bytewise) {
    XmlPullReader reader("Project", limits);
    if (bytewise) {
      for (char c : doc) reader.feed(std::string_view(&c, 1));
    } else {
      reader.feed(doc);
    }
    const auto status = reader.finish();
    verdicts[bytewise] = status == XmlPullReader::Status::fault   ? reader.fault()
                         : status == XmlPullReader::Status::found ? "found " + reader.tag_content()
                                                                  : "ended";
  }
  EXPECT_EQ(verdicts[0], verdicts[1]) << doc;
  return verdicts[0];
}

// What the reader keeps (a name, the Project tag, the open elements) is
// bounded; at a bound the document still reads, one byte past it is a fault.
TEST(XmlPullReader, RefusesNamesTagsAndNestingBeyondItsLimits) {
  const XmlPullLimits small{.name_bytes = 8, .wanted_tag_bytes = 32, .open_elements_bytes = 64};
  // Each open element costs its name and 4 bytes.
  const std::string five_open = repeated("<abcdefgh>", 5);  // 5 * (8 + 4) = 60
  const struct {
    std::string doc;
    std::string expected;
  } cases[] = {
      {"<abcdefgh></abcdefgh><Project a='1'>", "found Project a='1'"},
      {"<abcdefghi>", "limit exceeded: the name `abcdefgh` is longer than 8 bytes"},
      {"<a></abcdefghi>", "limit exceeded: the name `abcdefgh` is longer than 8 bytes"},
      {"<Project " + repeated("x", 24) + ">", "found Project " + repeated("x", 24)},
      {"<Project " + repeated("x", 25) + ">",
       "limit exceeded: the `Project` start tag is longer than 32 bytes"},
      {five_open + "<Project>", "found Project"},
      {five_open + "<a>", "limit exceeded: the open elements take more than 64 bytes at `<a>`"},
      // Empty-element tags and closed elements hold nothing.
      {repeated("<abcdefg/>", 100) + repeated("<a></a>", 100) + "<Project>", "found Project"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_with_limits(c.doc, small), c.expected) << c.doc;
}

TEST(XmlPullReader, DefaultLimitsAreFarAboveRealProjects) {
  const XmlPullLimits limits;
  EXPECT_EQ(limits.name_bytes, 64u * 1024);
  EXPECT_EQ(limits.wanted_tag_bytes, 16u * 1024 * 1024);
  EXPECT_EQ(limits.open_elements_bytes, 64u * 1024 * 1024);
  const std::string longest(limits.name_bytes, 'n');
  // Too long to cut at every position: read whole only.
  EXPECT_EQ(describe(extract_version_from_xml(
                "<" + longest + "></" + longest + "><Project Version=\"44\">", test_errors())),
            "version 44");
  EXPECT_EQ(describe(extract_version_from_xml("<" + longest + "x>", test_errors())),
            "XMLPARSE: limit exceeded: the name `" + longest.substr(0, 100) +
                "\u2026` is longer than 65536 bytes");
}

// A name quoted in a fault is cut to its first 100 bytes, never inside a
// character, and marked with an ellipsis.
TEST(XmlPullReader, ShortensNamesQuotedInFaults) {
  const std::string accents = repeated("\u00e9", 60);  // 120 bytes, two per character
  check_cases({
      {"<a></b" + accents + ">",
       "XMLPARSE: ill-formed document: expected `</a>`, but `</b" + repeated("\u00e9", 49) +
           "\u2026>` was found"},
      {"</" + accents + ">",
       "XMLPARSE: ill-formed document: close tag `</" + repeated("\u00e9", 50) +
           "\u2026>` does not match any open tag"},
      {"<" + accents + "></x>",
       "XMLPARSE: ill-formed document: expected `</" + repeated("\u00e9", 50) +
           "\u2026>`, but `</x>` was found"},
  });
}

}  // namespace
}  // namespace vtproj
