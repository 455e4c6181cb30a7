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
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(display_name(name), shown);
}

TEST(DisplayName, MessagesKeepQuotesButLoseRawControlCharacters) {
  EXPECT_EQ(escape_control_characters("Saved: \"a\nb_fixed.vtproj\""),
            "Saved: \"a\\nb_fixed.vtproj\"");
}

}  // namespace
}  // namespace vtproj::cli
