#include "cli/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "cli/option_table.h"

namespace vtproj::cli {

namespace {

constexpr std::size_t kOptionCount = std::size(kOptions);

// getopt_long's value for the option at `index`: its short letter, or for a
// long-only option a number beyond every character.
constexpr int option_value(std::size_t index) {
  // A long-only option at index 3 gets 259, which no char can equal, so it cannot clash with a
  // short letter.
  return kOptions[index].short_name != '\0' ? kOptions[index].short_name
                                            : 256 + static_cast<int>(index);
}

// The short letters, "j:" for one that takes a value.
constexpr auto kShortOptions = [] {
  // Room for a letter and a colon per option, plus one element that stays zero and ends the string
  // for getopt_long.
  std::array<char, 2 * kOptionCount + 1> letters{};
  std::size_t at = 0;
  for (const auto& option : kOptions) {
    if (option.short_name == '\0') continue;
    letters[at++] = option.short_name;
    if (!option.argument.empty()) letters[at++] = ':';
  }
  return letters;
}();

constexpr auto kLongOptions = [] {
  std::array<option, kOptionCount + 1> options{};
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    // With a null flag pointer getopt_long returns the last member, so the long and short forms of
    // an option arrive as the same value.
    options[i] = {kOptions[i].name, kOptions[i].argument.empty() ? no_argument : required_argument,
                  nullptr, option_value(i)};
  }
  // getopt_long finds the end of the table by this all-zero entry.
  options[kOptionCount] = {nullptr, 0, nullptr, 0};
  return options;
}();

// The option getopt_long returned `value` for; nothing for its '?'.
std::optional<OptionId> option_for(int value) {
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    if (option_value(i) == value) return kOptions[i].id;
  }
  return std::nullopt;
}

// One entry of --help's option list: the term, then the text from column 25
// on, its continuation lines indented as far.
std::string help_entry(const std::string& term, std::string_view help) {
  constexpr std::size_t kTermWidth = 22;
  std::string entry = "  " + term;
  // A term of 10 characters is padded with 12 spaces; one of 22 or more still gets a single space,
  // which pushes its text to the right.
  entry += std::string(term.size() < kTermWidth ? kTermWidth - term.size() : 1, ' ');
  // The <= lets an empty help text still produce its line end. For "a\nb" the lines start at 0 and
  // 2, and the next start, 4, is past the size of 3 and ends the loop.
  for (std::size_t start = 0; start <= help.size();) {
    const std::size_t end = std::min(help.find('\n', start), help.size());
    if (start != 0) entry += std::string(2 + kTermWidth, ' ');
    entry += std::string(help.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  return entry;
}

constexpr unsigned kMaxThreads = 1024;

std::optional<unsigned> thread_count(const std::string& value) {
  unsigned threads = 0;
  const char* end = value.data() + value.size();
  // Comparing with end rejects trailing characters, as in "8x", and a sign or leading space, which
  // from_chars does not accept. A number too large for unsigned is consumed whole but leaves
  // threads at 0, so the zero test catches it.
  if (value.empty() || std::from_chars(value.data(), end, threads).ptr != end || threads == 0 ||
      threads > kMaxThreads) {
    return std::nullopt;
  }
  return threads;
}

}  // namespace

ParseOutcome parse_command_line(const std::vector<std::string>& arguments) {
  // getopt_long permutes its argv; it works on copies of the arguments.
  std::vector<std::string> storage{"vtproj-downgrade"};
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  CommandLine line;
  optind = 0;  // a fresh scan, also when parsing more than once
  opterr = 1;
  for (int value; (value = getopt_long(argc, argv.data(), kShortOptions.data(), kLongOptions.data(),
                                        nullptr)) != -1;) {
    const auto option = option_for(value);
    if (!option) return {std::nullopt, {}};  // getopt_long has said what is wrong
    switch (*option) {
      case OptionId::kJson: line.json = true; break;
      case OptionId::kQuiet: line.quiet = true; break;
      case OptionId::kRecursive: line.recursive = true; break;
      case OptionId::kNull: line.null_separated_lists = true; break;
      case OptionId::kSkipExisting: line.skip_existing = true; break;
      case OptionId::kHelp: line.help = true; break;
      case OptionId::kVersion: line.version = true; break;
      case OptionId::kFilesFrom:
        if (*optarg == '\0') return {std::nullopt, "--files-from needs a FILE (or - for standard input)"};
        line.path_lists.emplace_back(optarg);
        break;
      case OptionId::kMessages:
        if (*optarg == '\0') return {std::nullopt, "--messages needs a FILE"};
        line.messages_file = optarg;
        break;
      case OptionId::kThreads: {
        const auto threads = thread_count(optarg);
        if (!threads) return {std::nullopt, "--threads needs a whole number from 1 to 1024"};
        line.threads = *threads;
        break;
      }
    }
  }
  for (int i = optind; i < argc; ++i) {
    const std::string path = argv[i];
    if (path == "-") {
      return {std::nullopt,
              "'-' is not a project file; to read paths from standard input use --files-from -"};
    }
    line.paths.push_back(path);
  }
  if (!line.help && !line.version && line.paths.empty() && line.path_lists.empty()) {
    return {std::nullopt, "no project file given"};
  }
  return {std::move(line), {}};
}

std::string usage_text() {
  std::string text =
      "Usage: vtproj-downgrade [OPTIONS] [--] PATH...\n"
      "       vtproj-downgrade [OPTIONS] --files-from FILE [PATH...]\n"
      "\n"
      "Converts project files of format version 44 into copies of version 43,\n"
      "written beside each input as <name>_fixed.vtproj. Input files are never\n"
      "changed and existing files are never replaced.\n"
      "\n"
      "Successes (and, with --skip-existing, skipped files) are printed on\n"
      "standard output, failures on standard error as\n"
      "'vtproj-downgrade: PATH: message'. With more than one file a summary line\n"
      "follows on standard error.\n"
      "\n"
      "Options:\n";
  for (const auto& option : kOptions) {
    // Long-only options line up with the long forms of the others.
    const std::string indent = option.short_name == '\0' ? "    " : "";
    text += help_entry(indent + option_term(option), option.help);
  }
  text += help_entry("    --", "treat every later argument as a PATH");
  text +=
      "\n"
      "When standard error is a terminal, a file that takes more than about a\n"
      "second shows a progress line there (not with --quiet or --json).\n"
      "\n"
      "Exit status:\n"
      "  0    every file was converted, needed no conversion or was skipped\n"
      "  1    a file failed, or standard output could not be written\n"
      "  2    usage error\n"
      "  101  the message catalogue given with --messages cannot be loaded\n";
  return text;
}

}  // namespace vtproj::cli
