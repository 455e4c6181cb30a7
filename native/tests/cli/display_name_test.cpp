// How names and messages are written into readable lines.
#include <gtest/gtest.h>

#include "cli/display_name.h"

namespace vtproj::cli {
namespace {

TEST(DisplayName, QuotesOnlyNamesThatWouldBreakTheLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain.vtproj", "plain.vtproj"},
      {"with space \"and\" quote.vtproj", "with space \"and\" quote.vtproj"},
      {"Gr\xc3\xb6\xc3\x9f" "e.vtproj", "Gr\xc3\xb6\xc3\x9f" "e.vtproj"},
      {"a\nb.vtproj", "\"a\\nb.vtproj\""},
      {"tab\t\"q\"\\.vtproj", "\"tab\\t\\\"q\\\"\\\\.vtproj\""},
      {std::string("nul\0bell\a\x7f", 10), "\"nul\\x00bell\\x07\\x7f\""},
      {"caf\xe9\xc3\xb6.vtproj", "\"caf\\xe9\\xc3\\xb6.vtproj\""},  // not UTF-8: every high byte
      // Bidirectional controls: "cut\u202ejorp.vtproj" would show as "cutvtproj.proj".
      {"cut\xe2\x80\xaejorp.vtproj", "\"cut\\u202ejorp.vtproj\""},
      {"a\xe2\x80\xaa" "b\xe2\x80\xad" "c.vtproj", "\"a\\u202ab\\u202dc.vtproj\""},
      {"\xe2\x81\xa6x\xe2\x81\xa9.vtproj", "\"\\u2066x\\u2069.vtproj\""},
      {"m\xe2\x80\x8fn\xd8\x9co.vtproj", "\"m\\u200fn\\u061co.vtproj\""},
      // Neighbours that are visible or harmless stay as they are.
      {"dash\xe2\x80\x94\xe2\x80\xaf\xe2\x81\xa0.vtproj", "dash\xe2\x80\x94\xe2\x80\xaf\xe2\x81\xa0.vtproj"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(display_name(name), shown);
}

TEST(DisplayName, MessagesKeepQuotesButLoseRawControlCharacters) {
  EXPECT_EQ(escape_control_characters("Saved: \"a\nb_fixed.vtproj\""),
            "Saved: \"a\\nb_fixed.vtproj\"");
  EXPECT_EQ(escape_control_characters("Saved: \"a\xe2\x80\xae" "b_fixed.vtproj\""),
            "Saved: \"a\\u202eb_fixed.vtproj\"");
}

}  // namespace
}  // namespace vtproj::cli
