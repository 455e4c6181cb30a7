/*
 * Checks how the message catalogue is loaded, which texts the page gets from it and how each kind
 * of failure is worded. Most tests take the shipped messages.toml as text, change a line or a
 * table, and pass it to parse_messages, which returns either the messages or an error string. The
 * last test goes through load_messages with a locator that gives a fixed answer, so that
 * resolving, reading and decoding the file can each be made to fail in turn.
 */
#include "vtproj/messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "support/test_messages.h"

namespace vtproj {
namespace {

// The order counts as well as the names: the first test compares the keys of the page's JSON with
// this list position by position.
const char* const kUiKeys[] = {
    "app_title",
    "app_description",
    "app_instructions",
    "file_dialog_filter_name",
    "button_select_files",
    "button_reveal",
    "status_drop_files_here",
    "status_processing",
    "status_drop_vtproj_here",
    "status_or_click_below",
    "status_file_progress",
    "toast_only_vtproj_files",
    "toast_processing_with_ignored",
    "toast_fixed_count",
    "toast_did_not_need_fixing_count",
    "toast_error_count_singular",
    "toast_error_count_plural",
    "toast_files_processed_with_details",
    "toast_files_processed",
};

// Reads the file straight from the source tree, not through the loader under test. A file that
// cannot be opened gives an empty string.
std::string shipped_catalogue() {
  std::ifstream in(VTPROJ_SOURCE_DIR "/resources/messages.toml");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The shipped catalogue with every line that defines `key` replaced.
std::string with_key_line(const std::string& key, const std::string& replacement) {
  std::istringstream in(shipped_catalogue());
  std::string line, out;
  while (std::getline(in, line)) {
    // The key has to start the line and be followed by " = ", so "fixed" leaves the already_fixed
    // line alone and "toast_files_processed" does not touch the longer key that begins with it. An
    // empty replacement removes the key, and one with line breaks puts in several lines.
    out += line.rfind(key + " = ", 0) == 0 ? replacement : line;
    out += '\n';
  }
  return out;
}

// Success comes back as "(loaded)", so a text that should have failed shows up readably in the
// test output.
std::string parse_failure(std::string_view text) {
  auto result = parse_messages(text);
  if (std::holds_alternative<Messages>(result)) return "(loaded)";
  return std::get<std::string>(result);
}

// The fixed start has 47 characters and the fixed end 20, together 67. A longer text therefore
// carries some detail between them.
bool is_parse_failure(const std::string& text) {
  return text.rfind("CRITICAL ERROR: Failed to parse messages.toml: ", 0) == 0 &&
         text.size() > 67 && text.ends_with(". Check TOML syntax.");
}

TEST(MessagesTest, ShippedCatalogueLoadsAndServesTheNineteenPageTextsInOrder) {
  const Messages& messages = testing::real_messages();
  // ordered_json keeps the keys as they stand in the text. The plain json type would sort them and
  // hide a wrong order.
  const auto texts = nlohmann::ordered_json::parse(get_ui_messages(messages));
  // Stops the test on a different count, because the loop below indexes kUiKeys without a bounds
  // check.
  ASSERT_EQ(texts.size(), std::size(kUiKeys));
  std::size_t index = 0;
  for (const auto& [key, value] : texts.items()) {
    EXPECT_EQ(key, kUiKeys[index++]);
    EXPECT_TRUE(value.is_string());
  }
  EXPECT_EQ(texts["app_title"], messages.ui.app_title);
  EXPECT_EQ(texts["toast_files_processed"], messages.ui.toast_files_processed);
}

TEST(MessagesTest, ShippedCatalogueUsesOnlyTheAllowedPlaceholders) {
  const Messages& m = testing::real_messages();
  const std::regex placeholder(R"(\{[A-Za-z_]+\})");
  // Joins the placeholders in the order they appear, repeats included. "{current}{total}" thus
  // demands each exactly once and in that order, and a text that names the total first would fail.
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
}

TEST(MessagesTest, AnyEquivalentTomlFormLoadsAndExtrasAreIgnored) {
  // Tables out of order, an inline table, dotted keys, literal and multi-line
  // strings, and keys and tables the tool does not know.
  std::string text = shipped_catalogue();
  // Removes the table from its header up to the next "[", since the inline form added below would
  // otherwise define it a second time.
  text = std::regex_replace(text, std::regex("\\[success\\][^\\[]*"), "");
  // A literal string in triple quotes may span lines, and its quotes and backslashes stand for
  // themselves. The added key falls into the same table as app_title.
  text = std::regex_replace(text, std::regex("app_title = \"[^\"]*\""),
                            "app_title = '''Line one\n\"quoted\" \\back\\slash'''\nextra_key = \"x\"");
  // An empty string is a value, not a missing key, and has to load.
  text = std::regex_replace(text, std::regex("button_reveal = \"[^\"]*\""), "button_reveal = ''");
  // In TOML a bare key belongs to the last table header above it, so the top-level keys must go in
  // front of everything else. The unknown tables stand on both sides of the known ones.
  text = "success = { fixed = 'Done', already_fixed = \"Fine\" }\nversion = 3\n[more]\nx = 1\n" +
         text + "\n[errors.nested]\nfoo = 1\n";
  auto loaded = parse_messages(text);
  ASSERT_TRUE(std::holds_alternative<Messages>(loaded)) << std::get<std::string>(loaded);
  const Messages& messages = std::get<Messages>(loaded);
  EXPECT_EQ(messages.success.fixed, "Done");
  EXPECT_EQ(messages.ui.button_reveal, "");
  const auto texts = nlohmann::ordered_json::parse(get_ui_messages(messages));
  EXPECT_EQ(texts.size(), std::size(kUiKeys));
  EXPECT_EQ(texts["app_title"], "Line one\n\"quoted\" \\back\\slash");
  EXPECT_FALSE(texts.contains("extra_key"));
}

TEST(MessagesTest, EveryMissingKeyFailsAtTheParseStepNamingIt) {
  // Some of these names are contained in others, such as fixed in already_fixed. The backquotes in
  // the search below make sure that the error names the exact key.
  const char* const keys[] = {"file_not_exists", "failed_finalize_compression", "already_fixed",
                              "fixed", "app_title", "toast_files_processed",
                              "toast_files_processed_with_details"};
  for (const char* key : keys) {
    const std::string failure = parse_failure(with_key_line(key, ""));
    EXPECT_TRUE(is_parse_failure(failure)) << failure;
    EXPECT_NE(failure.find(std::string("`") + key + "`"), std::string::npos) << failure;
  }
}

TEST(MessagesTest, MalformedCataloguesFailAtTheParseStep) {
  // The cases cover values of the wrong type, a doubled key, broken syntax and tables that are
  // absent or not tables. In "missing table" all the ui keys are still there, but under a name the
  // parser does not look for.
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
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(is_parse_failure(parse_failure(c.text))) << c.name << ": " << parse_failure(c.text);
  }
}

// Stands in for the real lookup. A path is taken as the base folder, to which the requested
// relative path is added, while a string is handed back as the lookup's error.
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
  // A folder left by an interrupted run would make the missing-file check below find a catalogue.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "resources");

  // The locator gives an error and no path, so this failure comes before a file is touched.
  EXPECT_EQ(load_failure(FixedLocator(std::string("no resource folder"))),
            "CRITICAL ERROR: Failed to resolve messages.toml path: no resource folder");
  EXPECT_EQ(load_failure(FixedLocator(dir)),
            "CRITICAL ERROR: Failed to read messages.toml: No such file or directory (os error 2)");

  // The temporary stream is closed at the end of the statement, so the bytes are on file before
  // loading starts. 0xff cannot occur in UTF-8. The text also lacks nearly all keys, so the
  // expected read error shows that the encoding is checked before parsing.
  std::ofstream(dir / "resources/messages.toml") << "[errors]\nfile_not_exists = \"\xff\"\n";
  EXPECT_EQ(load_failure(FixedLocator(dir)),
            "CRITICAL ERROR: Failed to read messages.toml: stream did not contain valid UTF-8");

  // Opening for output truncates the file, so nothing of the bad bytes remains.
  std::ofstream(dir / "resources/messages.toml") << shipped_catalogue();
  EXPECT_EQ(load_failure(FixedLocator(dir)), "(loaded)");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vtproj
