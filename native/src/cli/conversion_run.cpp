#include "cli/conversion_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "cli/display_name.h"
#include "cli/existing_copy.h"
#include "vtproj/files/folder_walk.h"
#include "cli/line_writer.h"
#include "cli/path_list.h"
#include "cli/progress_line.h"
#include "cli/report.h"
#include "vtproj/base/os_error.h"
#include "vtproj/base/utf8.h"
#include "vtproj/core/project_path.h"
#include "vtproj/process.h"

namespace vtproj::cli {

namespace {

constexpr char kFolderWithoutRecursion[] = "is a folder; use -r";

// The codes of the command line's own failures, in the style of the
// catalogue's keys that name the conversion's.
constexpr std::string_view kFolderWithoutRecursionCode = "folder_without_recursive";
constexpr std::string_view kUnreadableListCode = "failed_read_list";
constexpr std::string_view kTooLongInListCode = "path_in_list_too_long";
constexpr std::string_view kUnreadableFolderCode = "failed_read_folder";

// The state of one run: the streams, the running counts and the options
// every conversion shares.
class Run {
 public:
  Run(const CommandLine& line, const Messages& messages)
      : line_(line),
        messages_(messages),
        report_({line.json, line.quiet, line.skip_existing}, out_, err_),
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
      err_.write("vtproj-downgrade: standard output: " + describe_os_error(out_.error()) +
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
    if (!line_.recursive) return fail(path, kFolderWithoutRecursionCode, kFolderWithoutRecursion);
    return walk_folder(
        path,
        [this](const std::string& file, int folder_fd, const std::string& name) {
          return convert_in_folder(file, folder_fd, name);
        },
        [this](const std::string& entry, const std::string& error) {
          return fail(entry, kUnreadableFolderCode, error);
        });
  }

  bool take_list(const std::string& list) {
    const bool from_stdin = list == "-";
    std::FILE* stream = from_stdin ? stdin : std::fopen(list.c_str(), "rb");
    if (stream == nullptr) return fail(list, kUnreadableListCode, describe_os_error(errno));
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned(
        from_stdin ? nullptr : stream, std::fclose);
    PathList entries(stream, line_.null_separated_lists);
    while (const auto entry = entries.next()) {
      const bool going = entry->too_long ? fail(entry->path.substr(0, 64) + "...",
                                                kTooLongInListCode, "path in the list is too long")
                                         : take(entry->path);
      if (!going) return false;
    }
    if (entries.error() != 0) {
      return fail(list, kUnreadableListCode, describe_os_error(entries.error()));
    }
    return true;
  }

  // A file found by the walk is converted inside the folder the walk holds
  // open, so that a folder on its path renamed or swapped for a link
  // meanwhile cannot lead the input or the copy out of the walked tree; the
  // copy is shown beside the path the walk gave.
  bool convert_in_folder(const std::string& path, int folder_fd, const std::string& name) {
    if (auto skipped = skip(folder_fd, name, path)) return report_.add(path, *skipped);
    const ProjectFile file{folder_fd, name, path.substr(0, path.size() - name.size())};
    return report(path, with_progress(path, regular_file_size(folder_fd, name),
                                      [&](const ConvertOptions& options) {
      return convert_project(file, messages_, options);
    }));
  }

  bool convert(const std::string& path) {
    if (auto skipped = skip(AT_FDCWD, path, path)) return report_.add(path, *skipped);
    return report(path, with_progress(path, regular_file_size(AT_FDCWD, path),
                                      [&](const ConvertOptions& options) {
      return process_vtproj_file(path, messages_, options);
    }));
  }

  // With --skip-existing, a file whose copy is already there (`name` in
  // `folder_fd`, shown as `path`) is left alone without being read.
  std::optional<SkippedFile> skip(int folder_fd, const std::string& name,
                                  const std::string& path) const {
    if (!line_.skip_existing) return std::nullopt;
    const auto copy = existing_copy(folder_fd, name, path);
    return copy ? std::optional(skipped(*copy)) : std::nullopt;
  }

  SkippedFile skipped(const std::string& copy_path) const {
    return {messages_.errors.output_exists + ": " + to_text_lossy(copy_path), copy_path};
  }

  // A copy that appeared after the look before the conversion is skipped all
  // the same.
  bool report(const std::string& path, const ProcessResult& result) {
    if (line_.skip_existing && result.status == ProcessStatus::Error &&
        result.code == key_name(ErrorKey::output_exists)) {
      const auto copy = output_location_for(path);
      if (copy) return report_.add(path, skipped(copy->path));
    }
    return report_.add(path, result);
  }

  // Runs `convert` with the run's options, and a progress line for `path`
  // (of `size` bytes, when known) where one is shown.
  template <typename Convert>
  ProcessResult with_progress(const std::string& path, std::optional<std::uint64_t> size,
                              const Convert& convert) {
    std::unique_ptr<ProgressLine> progress;
    ConvertOptions options = options_;
    if (show_progress_) {
      progress = std::make_unique<ProgressLine>(err_, STDERR_FILENO, display_name(path),
                                                size);
      options.on_input_read = [line = progress.get()](std::uint64_t bytes) { line->update(bytes); };
    }
    return convert(options);
  }  // the progress line is gone before the outcome is printed

  bool fail(const std::string& path, std::string_view code, std::string text) {
    return report_.add(path, ProcessResult::error(code, std::move(text)));
  }

  // The size of `name` in the folder open as `folder_fd`, when it is a
  // regular file.
  static std::optional<std::uint64_t> regular_file_size(int folder_fd, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder_fd, name.c_str(), &info, 0) != 0 || !S_ISREG(info.st_mode)) {
      return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.st_size);
  }

  const CommandLine& line_;
  const Messages& messages_;
  LineWriter out_{STDOUT_FILENO};
  LineWriter err_{STDERR_FILENO};
  Report report_;
  ConvertOptions options_;
  bool show_progress_;
};

}  // namespace

int run_conversions(const CommandLine& line, const Messages& messages) {
  return Run(line, messages).execute();
}

}  // namespace vtproj::cli
