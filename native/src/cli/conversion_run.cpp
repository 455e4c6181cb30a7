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
#include "cli/folder_walk.h"
#include "cli/line_writer.h"
#include "cli/path_list.h"
#include "cli/progress_line.h"
#include "cli/report.h"
#include "vtproj/base/os_error.h"
#include "vtproj/process.h"

namespace vtproj::cli {

namespace {

constexpr char kFolderWithoutRecursion[] = "is a folder; use -r";

// The state of one run: the streams, the running counts and the options
// every conversion shares.
class Run {
 public:
  Run(const CommandLine& line, const Messages& messages)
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
    if (!line_.recursive) return fail(path, kFolderWithoutRecursion);
    return walk_folder(
        path,
        [this](const std::string& file, int folder_fd, const std::string& name) {
          return convert_in_folder(file, folder_fd, name);
        },
        [this](const std::string& entry, const std::string& error) { return fail(entry, error); });
  }

  bool take_list(const std::string& list) {
    const bool from_stdin = list == "-";
    std::FILE* stream = from_stdin ? stdin : std::fopen(list.c_str(), "rb");
    if (stream == nullptr) return fail(list, describe_os_error(errno));
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned(
        from_stdin ? nullptr : stream, std::fclose);
    PathList entries(stream, line_.null_separated_lists);
    while (const auto entry = entries.next()) {
      const bool going = entry->too_long ? fail(entry->path.substr(0, 64) + "...",
                                                "path in the list is too long")
                                         : take(entry->path);
      if (!going) return false;
    }
    if (entries.error() != 0) return fail(list, describe_os_error(entries.error()));
    return true;
  }

  // A file found by the walk is converted inside the folder the walk holds
  // open, so that a folder on its path renamed or swapped for a link
  // meanwhile cannot lead the input or the copy out of the walked tree; the
  // copy is shown beside the path the walk gave.
  bool convert_in_folder(const std::string& path, int folder_fd, const std::string& name) {
    const ProjectFile file{folder_fd, name, path.substr(0, path.size() - name.size())};
    return report_.add(path, with_progress(path, regular_file_size(folder_fd, name),
                                           [&](const ConvertOptions& options) {
      return convert_project(file, messages_, options);
    }));
  }

  bool convert(const std::string& path) {
    return report_.add(path, with_progress(path, regular_file_size(AT_FDCWD, path),
                                           [&](const ConvertOptions& options) {
      return process_vtproj_file(path, messages_, options);
    }));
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

  bool fail(const std::string& path, std::string text) {
    return report_.add(path, ProcessResult::error(std::move(text)));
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
