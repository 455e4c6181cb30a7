#include "cli/command_line.h"

#include <getopt.h>

#include <charconv>

namespace vtproj::cli {

namespace {

// Values of the options that have no short form.
enum LongOnly : int { kJson = 256, kMessages, kFilesFrom };

constexpr char kShortOptions[] = "qr0j:hV";
constexpr option kLongOptions[] = {
    {"json", no_argument, nullptr, kJson},
    {"quiet", no_argument, nullptr, 'q'},
    {"recursive", no_argument, nullptr, 'r'},
    {"files-from", required_argument, nullptr, kFilesFrom},
    {"null", no_argument, nullptr, '0'},
    {"messages", required_argument, nullptr, kMessages},
    {"threads", required_argument, nullptr, 'j'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

constexpr unsigned kMaxThreads = 1024;

std::optional<unsigned> thread_count(const std::string& value) {
  unsigned threads = 0;
  const char* end = value.data() + value.size();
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
  for (int option; (option = getopt_long(argc, argv.data(), kShortOptions, kLongOptions,
                                         nullptr)) != -1;) {
    switch (option) {
      case kJson: line.json = true; break;
      case 'q': line.quiet = true; break;
      case 'r': line.recursive = true; break;
      case '0': line.null_separated_lists = true; break;
      case 'h': line.help = true; break;
      case 'V': line.version = true; break;
      case kFilesFrom:
        if (*optarg == '\0') return {std::nullopt, "--files-from needs a FILE (or - for standard input)"};
        line.path_lists.emplace_back(optarg);
        break;
      case kMessages:
        if (*optarg == '\0') return {std::nullopt, "--messages needs a FILE"};
        line.messages_file = optarg;
        break;
      case 'j': {
        const auto threads = thread_count(optarg);
        if (!threads) return {std::nullopt, "--threads needs a whole number from 1 to 1024"};
        line.threads = *threads;
        break;
      }
      default:  // getopt_long has said what is wrong
        return {std::nullopt, {}};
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
  return "Usage: vtproj-downgrade [OPTIONS] [--] PATH...\n"
         "       vtproj-downgrade [OPTIONS] --files-from FILE [PATH...]\n"
         "\n"
         "Converts project files of format version 44 into copies of version 43,\n"
         "written beside each input as <name>_fixed.vtproj. Input files are never\n"
         "changed and existing files are never replaced.\n"
         "\n"
         "Successes are printed on standard output, failures on standard error as\n"
         "'vtproj-downgrade: PATH: message'. With more than one file a summary line\n"
         "follows on standard error.\n"
         "\n"
         "Options:\n"
         "  -r, --recursive       convert every *.vtproj file in the folders given,\n"
         "                        their subfolders included, in sorted order; links\n"
         "                        to folders are not followed and *_fixed.vtproj\n"
         "                        copies are skipped\n"
         "      --files-from FILE read further paths from FILE, one per line\n"
         "                        ('-': standard input)\n"
         "  -0, --null            paths in --files-from lists end with NUL bytes,\n"
         "                        not line breaks\n"
         "      --json            print one JSON object per file on standard output\n"
         "                        (JSON Lines): \"path\" (and \"path_bytes\" when the\n"
         "                        name is not UTF-8), then the result record\n"
         "  -q, --quiet           print failures only: no successes, no summary,\n"
         "                        no progress\n"
         "      --messages FILE   take the texts from this message catalogue instead\n"
         "                        of the one built into the program\n"
         "  -j, --threads N       compress with N threads (default: one per processor)\n"
         "  -h, --help            show this help and exit\n"
         "  -V, --version         show the version and exit\n"
         "      --                treat every later argument as a PATH\n"
         "\n"
         "When standard error is a terminal, a file that takes more than about a\n"
         "second shows a progress line there (not with --quiet or --json).\n"
         "\n"
         "Exit status:\n"
         "  0    every file was converted or needed no conversion\n"
         "  1    a file failed, or standard output could not be written\n"
         "  2    usage error\n"
         "  101  the message catalogue given with --messages cannot be loaded\n";
}

}  // namespace vtproj::cli
