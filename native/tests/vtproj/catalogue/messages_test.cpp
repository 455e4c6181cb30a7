#include "vtproj/catalogue/messages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_messages.h"

namespace vtproj {
namespace {

using testing::shipped_catalogue;

// The keys of the shipped catalogue's [ui] table, in the order written.
std::vector<std::string> shipped_ui_keys() {
  std::istringstream in(shipped_catalogue());
  const std::regex header(R"(^\[(\w+)\]\s*$)"), entry(R"(^(\w+)\s*=)");
  std::vector<std::string> keys;
  bool in_ui = false;
  std::smatch match;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_match(line, match, header)) {
      in_ui = match[1] == "ui";
    } else if (in_ui && std::regex_search(line, match, entry)) {
      keys.push_back(match[1]);
    }
  }
  return keys;
}

// The shipped catalogue with every line that defines `key` replaced.
std::string with_key_line(const std::string& key, const std::string& replacement) {
  std::istringstream in(shipped_catalogue());
  std::string line, out;
  while (std::getline(in, line)) {
    out += line.rfind(key + " = ", 0) == 0 ? replacement : line;
    out += '\n';
  }
  return out;
}

std::string parse_failure(std::string_view text) {
  auto result = parse_messages(text);
  if (std::holds_alternative<Messages>(result)) return "(loaded)";
  return std::get<std::string>(result);
}

bool is_parse_failure(const std::string& text) {
  return text.rfind("CRITICAL ERROR: Failed to parse messages.toml: ", 0) == 0 &&
         text.size() > 67 && text.ends_with(". Check TOML syntax.");
}

// The program and the shipped catalogue agree on the page texts: the reply
// holds the catalogue's [ui] keys in the catalogue's order, each a string.
TEST(MessagesTest, ShippedCatalogueLoadsAndServesItsPageTextsInOrder) {
  const Messages& messages = testing::real_messages();
  const auto texts = nlohmann::ordered_json::parse(get_ui_messages(messages));
  std::vector<std::string> served;
  for (const auto& [key, value] : texts.items()) {
    served.push_back(key);
    EXPECT_TRUE(value.is_string()) << key;
  }
  EXPECT_EQ(served, shipped_ui_keys());
  EXPECT_EQ(texts["app_title"], messages.ui.app_title);
  EXPECT_EQ(texts["toast_files_processed"], messages.ui.toast_files_processed);
}

TEST(MessagesTest, ShippedCatalogueUsesOnlyTheAllowedPlaceholders) {
  const Messages& m = testing::real_messages();
  const std::regex placeholder(R"(\{[A-Za-z_]+\})");
  auto placeholders = [&](const std::string& text) {
    std::string found;
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) {
      found += it->str();
    }
    return found;
  };
  for (const std::string* text : {&m.errors.file_not_exists, &m.errors.failed_decompress,
                                  &m.errors.output_exists, &m.success.fixed,
                                  &m.success.already_fixed, &m.ui.app_title}) {
    EXPECT_EQ(placeholders(*text), "") << *text;
  }
  EXPECT_EQ(placeholders(m.ui.status_file_progress), "{current}{total}");
  EXPECT_EQ(placeholders(m.ui.toast_processing_with_ignored), "{count}{ignored}");
  EXPECT_EQ(placeholders(m.ui.toast_error_count_singular), "{count}");
  EXPECT_EQ(placeholders(m.ui.toast_files_processed_with_details), "{total}{details}");
  EXPECT_EQ(placeholders(m.ui.toast_files_processed), "{total}");
  EXPECT_EQ(placeholders(m.ui.toast_files_queued), "{count}");
  EXPECT_EQ(placeholders(m.ui.toast_converted_as), "{input}{output}");
}

TEST(MessagesTest, AnyEquivalentTomlFormLoadsAndExtrasAreIgnored) {
  // Tables out of order, an inline table, dotted keys, literal and multi-line
  // strings, and keys and tables the tool does not know.
  std::string text = shipped_catalogue();
  text = std::regex_replace(text, std::regex("\\[success\\][^\\[]*"), "");
  text = std::regex_replace(text, std::regex("app_title = \"[^\"]*\""),
                            "app_title = '''Line one\n\"quoted\" \\back\\slash'''\nextra_key = \"x\"");
  text = std::regex_replace(text, std::regex("button_reveal = \"[^\"]*\""), "button_reveal = ''");
  text = "success = { fixed = 'Done', already_fixed = \"Fine\" }\nversion = 3\n[more]\nx = 1\n" +
         text + "\n[errors.nested]\nfoo = 1\n";
  auto loaded = parse_messages(text);
  ASSERT_TRUE(std::holds_alternative<Messages>(loaded)) << std::get<std::string>(loaded);
  const Messages& messages = std::get<Messages>(loaded);
  EXPECT_EQ(messages.success.fixed, "Done");
  EXPECT_EQ(messages.ui.button_reveal, "");
  const auto texts = nlohmann::ordered_json::parse(get_ui_messages(messages));
  EXPECT_EQ(texts.size(), shipped_ui_keys().size());
  EXPECT_EQ(texts["app_title"], "Line one\n\"quoted\" \\back\\slash");
  EXPECT_FALSE(texts.contains("extra_key"));
}

TEST(MessagesTest, EveryMissingKeyFailsAtTheParseStepNamingIt) {
  const char* const keys[] = {"file_not_exists", "failed_finalize_compression", "no_parent_dir",
                              "already_fixed",
                              "fixed", "app_title", "toast_files_processed",
                              "toast_files_processed_with_details"};
  for (const char* key : keys) {
    const std::string failure = parse_failure(with_key_line(key, ""));
    EXPECT_TRUE(is_parse_failure(failure)) << failure;
    EXPECT_NE(failure.find(std::string("`") + key + "`"), std::string::npos) << failure;
  }
}

// A catalogue written before later texts were added still loads: each text
// it lacks is the shipped one. Its own keys stay required.
TEST(MessagesTest, CatalogueWithOnlyTheOriginalKeysLoadsWithTheShippedLaterTexts) {
  const std::string original = testing::original_keys_catalogue();
  ASSERT_EQ(original.find("internal_fault"), std::string::npos);
  const auto loaded = parse_messages(original);
  ASSERT_TRUE(std::holds_alternative<Messages>(loaded)) << std::get<std::string>(loaded);
  const Messages& messages = std::get<Messages>(loaded);
  EXPECT_EQ(messages.errors.internal_fault, testing::real_messages().errors.internal_fault);
  EXPECT_EQ(get_ui_messages(messages), get_ui_messages(testing::real_messages()));

  // Given, the catalogue's own text is used.
  std::string toml = original;
  toml.insert(toml.find("[success]"), "internal_fault = \"Eigener Fehler\"\n");
  const auto own = parse_messages(toml);
  ASSERT_TRUE(std::holds_alternative<Messages>(own)) << std::get<std::string>(own);
  EXPECT_EQ(std::get<Messages>(own).errors.internal_fault, "Eigener Fehler");
}

TEST(MessagesTest, MalformedCataloguesFailAtTheParseStep) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"number value", with_key_line("app_title", "app_title = 3")},
      {"boolean value", with_key_line("fixed", "fixed = true")},
      {"array value", with_key_line("xml_parsing", "xml_parsing = [\"a\"]")},
      {"key defined twice", with_key_line("fixed", "fixed = \"a\"\nfixed = \"b\"")},
      {"syntax error", with_key_line("app_title", "app_title = \"unterminated")},
      {"missing table", std::regex_replace(shipped_catalogue(), std::regex("\\[ui\\]"), "[uix]")},
      {"table is a string", "errors = \"no\"\n"},
      {"empty file", ""},
      // Where white space may stand, the TOML reader's Unicode table has a gap.
      {"non-ASCII character where a key may start", "\xc2\xa1x = 1\n"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(is_parse_failure(parse_failure(c.text))) << c.name << ": " << parse_failure(c.text);
  }
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Nesting is measured before the TOML reader sees the text, which recurses
// once per level and would run out of stack on these.
TEST(MessagesTest, NestingBeyondTheLimitFailsAtTheParseStepBeforeReading) {
  const std::string catalogue = shipped_catalogue();
  const struct {
    const char* name;
    std::string text;
    bool loads;
  } cases[] = {
      {"dotted header of 100,000 parts", "[" + repeated("a.", 99'999) + "a]\nx = 1\n", false},
      {"dotted key of 100,000 parts", repeated("a.", 99'999) + "a = 1\n", false},
      {"arrays 10,000 deep", "x = " + repeated("[", 10'000) + repeated("]", 10'000) + "\n", false},
      {"inline tables 10,000 deep", "x = " + repeated("{a=", 10'000) + "1" + repeated("}", 10'000), false},
      {"array of tables one level too deep", "[[a.b.c.d.e.f.g.h]]\n", false},
      {"deep key inside an inline table", "x = { a.b.c.d.e.f.g.h = 1 }\n", false},
      {"deep key after a multi-line array", "x = [\n 1,\n 2,\n]\n[a.b.c.d.e.f.g.h.i]\n", false},
      {"extra table at the limit", catalogue + "\n[a.b.c.d.e.f.g]\nh = 1\n", true},
      {"dots inside strings and comments", catalogue + "\n[z]\n\"a.b.c.d.e.f.g.h.i\" = 'x.y.z.1.2.3.4.5.6.7'\n"
                                            "q = \"\"\"\n[a.b.c.d.e.f.g.h.i]\n\"\"\"  # [a.b.c.d.e.f.g.h.i]\n"
                                            "f = [1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5]\n", true},
  };
  for (const auto& c : cases) {
    const std::string failure = parse_failure(c.text);
    if (c.loads) {
      EXPECT_EQ(failure, "(loaded)") << c.name;
    } else {
      EXPECT_TRUE(is_parse_failure(failure)) << c.name << ": " << failure;
      EXPECT_NE(failure.find("nested deeper than 8 levels (line "), std::string::npos)
          << c.name << ": " << failure;
    }
  }
}

class FixedLocator : public ResourceLocator {
 public:
  explicit FixedLocator(std::variant<std::filesystem::path, std::string> answer)
      : answer_(std::move(answer)) {}
  std::variant<std::filesystem::path, std::string> resolve(std::string_view relative) const override {
    if (auto* dir = std::get_if<std::filesystem::path>(&answer_)) return *dir / relative;
    return answer_;
  }

 private:
  std::variant<std::filesystem::path, std::string> answer_;
};

std::string load_failure(const ResourceLocator& locator) {
  auto result = load_messages(locator);
  return std::holds_alternative<Messages>(result) ? "(loaded)" : std::get<std::string>(result);
}

TEST(MessagesTest, LoadingFailsAtTheStepThatFails) {
  const auto dir = std::filesystem::temp_directory_path() / "vtproj-messages-test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "resources");

  EXPECT_EQ(load_failure(FixedLocator(std::string("no resource folder"))),
            "CRITICAL ERROR: Failed to resolve messages.toml path: no resource folder");
  EXPECT_EQ(load_failure(FixedLocator(dir)),
            "CRITICAL ERROR: Failed to read messages.toml: No such file or directory (os error 2)");

  std::ofstream(dir / "resources/messages.toml") << "[errors]\nfile_not_exists = \"\xff\"\n";
  EXPECT_EQ(load_failure(FixedLocator(dir)),
            "CRITICAL ERROR: Failed to read messages.toml: stream did not contain valid UTF-8");

  std::ofstream(dir / "resources/messages.toml") << shipped_catalogue();
  EXPECT_EQ(load_failure(FixedLocator(dir)), "(loaded)");
  std::filesystem::remove_all(dir);
}

// Whatever stands in the catalogue's place is refused at the read step at
// once: nothing is waited on and nothing is read beyond the size limit.
TEST(MessagesTest, OnlyARegularFileWithinTheSizeLimitIsRead) {
  const auto dir = std::filesystem::temp_directory_path() / "vtproj-messages-kinds-test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::ofstream(dir / "sparse-2GiB").close();
  std::filesystem::resize_file(dir / "sparse-2GiB", 2ULL << 30);
  std::ofstream(dir / "one-byte-over") << shipped_catalogue()
                                       << repeated("#", kMaxCatalogueBytes + 1 - shipped_catalogue().size());
  std::ofstream(dir / "at-the-limit") << shipped_catalogue()
                                      << repeated("#", kMaxCatalogueBytes - shipped_catalogue().size());
  const std::string too_large = "CRITICAL ERROR: Failed to read messages.toml: the file is larger than 1048576 bytes";
  const struct {
    std::filesystem::path file;
    std::string expected;
  } cases[] = {
      {dir / "folder", "CRITICAL ERROR: Failed to read messages.toml: Is a directory (os error 21)"},
      {dir / "fifo", "CRITICAL ERROR: Failed to read messages.toml: not a regular file"},
      {"/dev/zero", "CRITICAL ERROR: Failed to read messages.toml: not a regular file"},
      {dir / "sparse-2GiB", too_large},
      {dir / "one-byte-over", too_large},
      {dir / "at-the-limit", "(loaded)"},
  };
  for (const auto& c : cases) {
    auto result = load_messages_from_file(c.file);
    EXPECT_EQ(std::holds_alternative<Messages>(result) ? "(loaded)" : std::get<std::string>(result),
              c.expected)
        << c.file;
  }
  std::filesystem::remove_all(dir);
}

TEST(MessagesTest, TextInMemoryPassesTheSameChecksAsAFile) {
  const std::string catalogue = shipped_catalogue();
  EXPECT_TRUE(std::holds_alternative<Messages>(load_messages_from_text(catalogue)));
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {catalogue + repeated(" ", kMaxCatalogueBytes),
       "CRITICAL ERROR: Failed to read messages.toml: the file is larger than 1048576 bytes"},
      {catalogue + "# \xc3\n", "CRITICAL ERROR: Failed to read messages.toml: stream did not contain valid UTF-8"},
  };
  for (const auto& c : cases) {
    auto result = load_messages_from_text(c.text);
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_EQ(std::get<std::string>(result), c.expected);
  }
  EXPECT_TRUE(is_parse_failure(std::get<std::string>(load_messages_from_text("[" + repeated("a.", 50) + "a]"))));
}

}  // namespace
}  // namespace vtproj
