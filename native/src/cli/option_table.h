// vtproj-downgrade's options, listed once: getopt_long's option tables and
// the option lines of --help are made from this list, and a test holds the
// manual page and the bash, zsh and fish completions to it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vtproj::cli {

enum class OptionId {
  kRecursive,
  kFilesFrom,
  kNull,
  kSkipExisting,
  kJson,
  kQuiet,
  kMessages,
  kThreads,
  kHelp,
  kVersion,
};

struct OptionSpec {
  OptionId id;
  const char* name;           // the long form without "--" (getopt_long takes it as is)
  char short_name;            // '\0': long form only
  std::string_view argument;  // the value's name in --help; empty: the option takes none
  std::string_view help;      // --help's text; each '\n' starts a continuation line
};

// In the order --help lists them.
inline constexpr OptionSpec kOptions[] = {
    {OptionId::kRecursive, "recursive", 'r', "",
     "convert every *.vtproj file in the folders given,\n"
     "their subfolders included, in sorted order; links\n"
     "to folders are not followed and *_fixed.vtproj\n"
     "copies are skipped"},
    {OptionId::kFilesFrom, "files-from", '\0', "FILE",
     "read further paths from FILE, one per line\n"
     "('-': standard input)"},
    {OptionId::kNull, "null", '0', "",
     "paths in --files-from lists end with NUL bytes,\n"
     "not line breaks"},
    {OptionId::kSkipExisting, "skip-existing", '\0', "",
     "leave a file whose *_fixed.vtproj copy already\n"
     "exists alone and count it as skipped, not failed\n"
     "(for running again over the same files)"},
    {OptionId::kJson, "json", '\0', "",
     "print one JSON object per file on standard output\n"
     "(JSON Lines): \"path\" (and \"path_bytes\" when the\n"
     "name is not UTF-8), then the result record; a\n"
     "failure's \"code\" names it in words that stay the\n"
     "same in every language of the catalogue"},
    {OptionId::kQuiet, "quiet", 'q', "",
     "print failures only: no successes, no summary,\n"
     "no progress"},
    {OptionId::kMessages, "messages", '\0', "FILE",
     "take the texts from this message catalogue instead\n"
     "of the one built into the program"},
    {OptionId::kThreads, "threads", 'j', "N", "compress with N threads (default: one per processor)"},
    {OptionId::kHelp, "help", 'h', "", "show this help and exit"},
    {OptionId::kVersion, "version", 'V', "", "show the version and exit"},
};

// How an option reads in --help and on the manual page's item: "-r, --recursive",
// "--files-from FILE", "-j, --threads N".
std::string option_term(const OptionSpec& option);

}  // namespace vtproj::cli
