// The catalogue's [web] table: read whole, and refused, in the desktop's
// words, when a text is missing.
#include "web/web_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "support/test_messages.h"
#include "web/web_text_keys.h"

namespace {

using vtproj::testing::shipped_catalogue;

TEST(WebMessagesTest, TheShippedCatalogueHoldsEveryWebText) {
  auto loaded = web::parse_web_messages(shipped_catalogue());
  ASSERT_TRUE(std::holds_alternative<web::WebMessages>(loaded)) << std::get<std::string>(loaded);
  const auto json = web::web_messages_json(std::get<web::WebMessages>(loaded));
#define VTPROJ_COUNT_KEY(name) +1
  constexpr std::size_t key_count = 0 VTPROJ_WEB_TEXT_KEYS(VTPROJ_COUNT_KEY);
#undef VTPROJ_COUNT_KEY
  EXPECT_EQ(json.size(), key_count);
  for (const auto& [key, text] : json.items()) EXPECT_FALSE(text.get<std::string>().empty()) << key;
}

TEST(WebMessagesTest, AMissingTextOrTableFailsAsTheDesktopWordsItsCatalogueFailures) {
  // The pattern takes the whole line with its newline. If it matched nothing, the catalogue would
  // still parse and std::get below would throw.
  const std::string without_key =
      std::regex_replace(shipped_catalogue(), std::regex("button_choose_folder = [^\n]*\n"), "");
  EXPECT_EQ(std::get<std::string>(web::parse_web_messages(without_key)),
            "CRITICAL ERROR: Failed to parse messages.toml: missing key `button_choose_folder` in "
            "table `web`. Check TOML syntax.");
  // Renaming the header leaves the TOML well formed, with the same keys under another table.
  const std::string without_table =
      std::regex_replace(shipped_catalogue(), std::regex("\\[web\\]"), "[webx]");
  EXPECT_EQ(std::get<std::string>(web::parse_web_messages(without_table)),
            "CRITICAL ERROR: Failed to parse messages.toml: missing table `web`. Check TOML syntax.");
}

// One reader serves both editions: a mistyped text, a table that is not one
// and nesting beyond the limit are refused as the desktop refuses its own.
TEST(WebMessagesTest, AMistypedTextOrTableAndDeepNestingFailInTheDesktopsWords) {
  const std::string catalogue = shipped_catalogue();
  const struct {
    const char* name;
    // "web = 5" goes in front because a key after a header would belong to that table, and [web]
    // is renamed so that the name is not defined twice. The header a to i has nine parts, one past
    // the limit of 8.
    std::string text;
    std::string failure;
  } cases[] = {
      {"number", std::regex_replace(catalogue, std::regex("app_short_name = [^\n]*"), "app_short_name = 5"),
       "CRITICAL ERROR: Failed to parse messages.toml: key `web.app_short_name` must be a string, not "
       "integer. Check TOML syntax."},
      {"not a table", "web = 5\n" + std::regex_replace(catalogue, std::regex("\\[web\\]"), "[webx]"),
       "CRITICAL ERROR: Failed to parse messages.toml: `web` is not a table. Check TOML syntax."},
      {"nested too deep", catalogue + "[a.b.c.d.e.f.g.h.i]\n",
       "CRITICAL ERROR: Failed to parse messages.toml: keys or values nested deeper than 8 levels (line " +
           std::to_string(std::count(catalogue.begin(), catalogue.end(), '\n') + 1) + "). Check TOML syntax."},
  };
  for (const auto& c : cases) {
    const auto loaded = web::parse_web_messages(c.text);
    // Ends the whole test at the first text that parses, so later cases do not run.
    ASSERT_TRUE(std::holds_alternative<std::string>(loaded)) << c.name;
    EXPECT_EQ(std::get<std::string>(loaded), c.failure) << c.name;
  }
}

}  // namespace
