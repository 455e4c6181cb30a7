// vtproj-downgrade: converts project files from the command line with the
// same engine and message catalogue as the desktop application.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cli/builtin_catalogue.h"
#include "cli/command_line.h"
#include "cli/display_name.h"
#include "cli/folder_walk.h"
#include "cli/line_writer.h"
#include "cli/path_list.h"
#include "cli/progress_line.h"
#include "cli/report.h"
#include "vtproj/messages.h"
#include "vtproj/os_error.h"
#include "vtproj/process.h"

namespace {

constexpr int kExitAllConverted = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoCatalogue = 101;

constexpr char kFolderWithoutRecursion[] = "is a folder; use -r";

using vtproj::cli::LineWriter;

// Converts what the command line names and reports every outcome. Stops at
// the first failure to write standard output: converting on without telling
// anyone would leave a script blind to what happened.
class Run {
 public:
  Run(const vtproj::cli::CommandLine& line, const vtproj::Messages& messages)
      : line_(line),
        messages_(messages),
        report_({line.json, line.quiet}, out_, err_),
        show_progress_(!line.quiet && !line.json && ::isatty(STDERR_FILENO) == 1) {
    options_.threads = line.threads;
  }

  int execute() {
    bool going = true;
    for (const auto& path : line_.paths) {
      if (!(going = take(path))) break;
    }
    for (const auto& list : line_.path_lists) {
      if (!going || !(going = take_list(list))) break;
    }
    if (out_.error() != 0) {
      err_.write("vtproj-downgrade: standard output: " + vtproj::describe_os_error(out_.error()) +
                 "\n");
      return kExitSomeFailed;
    }
    report_.finish();
    return report_.failed() > 0 ? kExitSomeFailed : kExitAllConverted;
  }

 private:
  // A path from the command line or a list: a folder is walked with -r and
  // refused without it; anything else goes to the conversion.
  bool take(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return convert(path);
    if (!line_.recursive) return fail(path, kFolderWithoutRecursion);
    return vtproj::cli::walk_folder(
        path, [this](const std::string& file) { return convert(file); },
        [this](const std::string& folder, const std::string& error) { return fail(folder, error); });
  }

  bool take_list(const std::string& list) {
    const bool from_stdin = list == "-";
    std::FILE* stream = from_stdin ? stdin : std::fopen(list.c_str(), "rb");
    if (stream == nullptr) return fail(list, vtproj::describe_os_error(errno));
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned(
        from_stdin ? nullptr : stream, std::fclose);
    vtproj::cli::PathList entries(stream, line_.null_separated_lists);
    while (const auto entry = entries.next()) {
      const bool going = entry->too_long ? fail(entry->path.substr(0, 64) + "...",
                                                "path in the list is too long")
                                         : take(entry->path);
      if (!going) return false;
    }
    if (entries.error() != 0) return fail(list, vtproj::describe_os_error(entries.error()));
    return true;
  }

  bool convert(const std::string& path) {
    vtproj::ProcessResult result;
    {
      std::unique_ptr<vtproj::cli::ProgressLine> progress;
      vtproj::ConvertOptions options = options_;
      if (show_progress_) {
        progress = std::make_unique<vtproj::cli::ProgressLine>(
            err_, STDERR_FILENO, vtproj::cli::display_name(path), regular_file_size(path));
        options.on_input_read = [line = progress.get()](std::uint64_t bytes) { line->update(bytes); };
      }
      result = vtproj::process_vtproj_file(path, messages_, options);
    }  // the progress line is gone before the outcome is printed
    return report_.add(path, result);
  }

  bool fail(const std::string& path, std::string text) {
    return report_.add(path, vtproj::ProcessResult::error(std::move(text)));
  }

  static std::optional<std::uint64_t> regular_file_size(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
  }

  const vtproj::cli::CommandLine& line_;
  const vtproj::Messages& messages_;
  LineWriter out_{STDOUT_FILENO};
  LineWriter err_{STDERR_FILENO};
  vtproj::cli::Report report_;
  vtproj::ConvertOptions options_;
  bool show_progress_;
};

}  // namespace

int main(int argc, char** argv) {
  LineWriter out(STDOUT_FILENO);
  LineWriter err(STDERR_FILENO);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto parsed = vtproj::cli::parse_command_line(arguments);
  if (!parsed.command_line) {
    if (!parsed.error.empty()) err.write("vtproj-downgrade: " + parsed.error + "\n");
    err.write("Try 'vtproj-downgrade --help' for more information.\n");
    return kExitUsage;
  }
  const auto& line = *parsed.command_line;
  if (line.help || line.version) {
    const std::string text = line.help ? vtproj::cli::usage_text()
                                       : "vtproj-downgrade " VTPROJ_VERSION "\n";
    if (out.write(text)) return kExitAllConverted;
    err.write("vtproj-downgrade: standard output: " + vtproj::describe_os_error(out.error()) + "\n");
    return kExitSomeFailed;
  }

  auto loaded = line.messages_file
                    ? vtproj::load_messages_from_file(*line.messages_file)
                    : vtproj::parse_messages(vtproj::cli::builtin_catalogue_text());
  if (const auto* failure = std::get_if<std::string>(&loaded)) {
    err.write(*failure + "\n");
    return kExitNoCatalogue;
  }
  try {
    return Run(line, std::get<vtproj::Messages>(loaded)).execute();
  } catch (const std::bad_alloc&) {
    err.write("vtproj-downgrade: " + vtproj::describe_os_error(ENOMEM) + "\n");
    return kExitSomeFailed;
  }
}
