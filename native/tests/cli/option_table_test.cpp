// vtproj-downgrade's option table against everything else that lists the
// options: --help as the program prints it, the manual page, and the bash,
// zsh and fish completions. Each must list every option of the table, with
// its short form and its value as the table has them, and no other.
#include "cli/option_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/cli_runner.h"

namespace vtproj::cli {
namespace {

// How one source lists an option: its short form ("-r", or empty) and its
// value (the name a text shows, e.g. "FILE"; kTakesValue where a completion
// only knows that one follows; empty for none).
struct Listed {
  std::string short_form;
  std::string value;
  bool operator==(const Listed&) const = default;
};
using Listing = std::map<std::string, Listed>;  // by long form, "--recursive"

constexpr const char* kTakesValue = "(a value)";

std::ostream& operator<<(std::ostream& out, const Listed& listed) {
  return out << "{short: \"" << listed.short_form << "\", value: \"" << listed.value << "\"}";
}

// The table as a source that names values (`value_names`) or one that only
// knows whether a value follows would list it.
Listing table_listing(bool value_names) {
  Listing listing;
  for (const auto& option : kOptions) {
    Listed& listed = listing[std::string("--") + option.name];
    if (option.short_name != '\0') listed.short_form = std::string{'-', option.short_name};
    if (!option.argument.empty()) listed.value = value_names ? std::string(option.argument) : kTakesValue;
  }
  return listing;
}

std::string read_source(const std::string& relative_path) {
  std::ifstream in(std::string(VTPROJ_SOURCE_DIR) + "/" + relative_path);
  EXPECT_TRUE(in) << relative_path;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "-r, --recursive", "--files-from FILE" and the like; a term that reads
// otherwise is listed under its own text, so that the comparison shows it.
void add_term(Listing& listing, const std::string& term) {
  static const std::regex form(R"((?:(-[^-]), )?(--[a-z][a-z-]*)(?: (\S+))?)");
  std::smatch match;
  if (!std::regex_match(term, match, form)) {
    listing[term] = {"?", "?"};
    return;
  }
  listing[match[2]] = {match[1], match[3]};
}

// --help's "Options:" list: an entry starts two spaces in, a long-only option
// four further; continuation lines start further in.
Listing help_listing(const std::string& help) {
  static const std::regex entry(R"(  (-\S, --\S+(?: [A-Z]+)?|    --\S+(?: [A-Z]+)?) +\S.*)");
  Listing listing;
  bool in_options = false;
  for (const auto& line : lines_of(help)) {
    if (line == "Options:") {
      in_options = true;
    } else if (in_options && line.empty()) {
      break;
    } else if (std::smatch match; in_options && std::regex_match(line, match, entry)) {
      std::string term = match[1];
      term.erase(0, term.find_first_not_of(' '));
      if (term != "--") add_term(listing, term);
    }
  }
  return listing;
}

// One line of roff as it reads: the font macros' arguments joined (with
// spaces for .B and .I, without for the alternating ones), font changes
// dropped, "\-" a minus.
std::string roff_text(const std::string& line) {
  static const std::regex macro(R"(\.(B|I|BR|RB|BI|IB|IR|RI) (.*))");
  static const std::regex argument(R"re("([^"]*)"|(\S+))re");
  std::smatch match;
  std::string text = line;
  if (std::regex_match(line, match, macro)) {
    const std::string separator = match[1].length() == 1 ? " " : "";
    const std::string arguments = match[2];
    text.clear();
    for (std::sregex_iterator it(arguments.begin(), arguments.end(), argument), end; it != end; ++it) {
      if (!text.empty()) text += separator;
      text += (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
    }
  }
  text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
  return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

// The OPTIONS section's items: the line after each ".TP" names the option.
Listing manual_listing(const std::string& manual) {
  Listing listing;
  bool in_options = false;
  bool term_next = false;
  for (const auto& line : lines_of(manual)) {
    if (line.starts_with(".SH")) {
      in_options = line == ".SH OPTIONS";
    } else if (in_options && line == ".TP") {
      term_next = true;
    } else if (term_next) {
      term_next = false;
      if (const std::string term = roff_text(line); term != "--") add_term(listing, term);
    }
  }
  return listing;
}

// _arguments' specifications: "{-j+,--threads=}'[...]" or "'--json[...]'",
// after an optional exclusion list; "+" and "=" mark an option with a value.
Listing zsh_listing(const std::string& script) {
  static const std::regex option_item(R"(^\s*(?:'\([^)]*\)')?(?:\{([^}]*)\}'|'(-[^\[']*))\[)");
  Listing listing;
  for (const auto& line : lines_of(script)) {
    std::smatch match;
    if (!std::regex_search(line, match, option_item)) continue;
    std::vector<std::string> forms;
    std::istringstream list(match[1].matched ? match[1].str() : match[2].str());
    for (std::string form; std::getline(list, form, ',');) forms.push_back(form);
    std::string long_form = "?";
    Listed listed;
    bool long_takes_value = false;
    bool short_takes_value = false;
    for (std::string form : forms) {
      if (form.starts_with("--")) {
        long_takes_value = form.ends_with("=");
        long_form = form.substr(0, form.size() - (long_takes_value ? 1 : 0));
      } else {
        short_takes_value = form.ends_with("+");
        listed.short_form = form.substr(0, form.size() - (short_takes_value ? 1 : 0));
      }
    }
    const bool short_agrees = listed.short_form.empty() || short_takes_value == long_takes_value;
    listed.value = !short_agrees ? "(short and long disagree)" : long_takes_value ? kTakesValue : "";
    listing[long_form] = listed;
  }
  return listing;
}

// "complete -c vtproj-downgrade -s j -l threads -x -d '...'": -r or -x (or
// their long spellings) mark an option with a value.
Listing fish_listing(const std::string& script) {
  Listing listing;
  for (const auto& line : lines_of(script)) {
    std::istringstream words(line);
    std::string word;
    std::string long_form;
    Listed listed;
    while (words >> word && word != "-d" && word != "-a") {
      if (word == "-l" && words >> word) long_form = "--" + word;
      if (word == "-s" && words >> word) listed.short_form = "-" + word;
      if (word == "-r" || word == "-x" || word == "--require-parameter" || word == "--exclusive") {
        listed.value = kTakesValue;
      }
    }
    if (!long_form.empty()) listing[long_form] = listed;
  }
  return listing;
}

// Bash completes option words from one list, which must hold every form of
// every option (and "--"), and offers none after an option that takes a
// value (its `case $prev` patterns).
void expect_bash_completes_the_table(const std::string& script) {
  std::smatch match;
  ASSERT_TRUE(std::regex_search(script, match, std::regex(R"(compgen -W '([^']*)')")));
  std::set<std::string> words;
  std::istringstream list(match[1].str());
  for (std::string word; list >> word;) words.insert(word);

  std::set<std::string> prev_patterns;
  const std::regex pattern_line(R"(^\s*(-[^)]*)\)\s*$)");
  for (const auto& line : lines_of(script)) {
    if (!std::regex_match(line, match, pattern_line)) continue;
    std::istringstream patterns(match[1].str());
    for (std::string pattern; std::getline(patterns, pattern, '|');) {
      prev_patterns.insert(std::regex_replace(pattern, std::regex(R"(^\s+|\s+$)"), ""));
    }
  }

  std::set<std::string> expected_words = {"--"};
  for (const auto& option : kOptions) {
    std::vector<std::string> forms = {std::string("--") + option.name};
    if (option.short_name != '\0') forms.push_back(std::string{'-', option.short_name});
    for (const auto& form : forms) {
      expected_words.insert(form);
      if (!option.argument.empty()) {
        EXPECT_TRUE(prev_patterns.contains(form)) << "bash: " << form;
      }
    }
  }
  EXPECT_EQ(words, expected_words) << "bash";
}

TEST(OptionTableTest, HelpManualAndCompletionsListEveryOptionAsTheTableDoes) {
  vtproj::testing::CliCall call;
  call.arguments = {"--help"};
  const auto help = vtproj::testing::run_cli(call);
  ASSERT_EQ(help.exit_status, 0) << help.err;

  const struct {
    const char* source;
    Listing listing;
    bool value_names;
  } sources[] = {
      {"--help", help_listing(help.out), true},
      {"man/vtproj-downgrade.1", manual_listing(read_source("man/vtproj-downgrade.1")), true},
      {"completions/_vtproj-downgrade", zsh_listing(read_source("completions/_vtproj-downgrade")), false},
      {"completions/vtproj-downgrade.fish", fish_listing(read_source("completions/vtproj-downgrade.fish")),
       false},
  };
  for (const auto& s : sources) EXPECT_EQ(s.listing, table_listing(s.value_names)) << s.source;
  expect_bash_completes_the_table(read_source("completions/vtproj-downgrade.bash"));
}

}  // namespace
}  // namespace vtproj::cli
