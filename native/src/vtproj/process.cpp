#include "vtproj/process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "vtproj/base/os_error.h"
#include "vtproj/base/owned_fd.h"
#include "vtproj/core/conversion.h"
#include "vtproj/core/project_path.h"
#include "vtproj/core/result_texts.h"
#include "vtproj/files/copy_file_target.h"
#include "vtproj/files/stop_request.h"
#include "vtproj/files/pipe_writer_wait.h"
#include "vtproj/files/spill_file.h"
#include "vtproj/gzip/decompressed_stream.h"

namespace vtproj {

namespace {

bool stop_requested(const ConvertOptions& options) {
  return options.stop != nullptr && options.stop->requested();
}

int wake_fd(const ConvertOptions& options) {
  return options.stop != nullptr ? options.stop->wake_fd() : -1;
}

// A reading either gives the conversion's outcome for the text read or ends
// early because the caller asked it to stop.
using Reading = std::optional<Conversion::Outcome>;

// Decompresses the file open on `fd` from where it stands and feeds every
// piece to the conversion; the outcome for the text read, or none once a
// stop was requested (checked between pieces).
Reading feed_decompressed(int fd, const ConvertOptions& options, Conversion& conversion) {
  std::string error;
  {
    DecompressedStream stream(fd,
                              options.background ? ThreadPriority::Background
                                                 : ThreadPriority::Normal,
                              wake_fd(options));
    std::string piece;
    while (stream.next(piece)) {
      if (stop_requested(options)) return std::nullopt;
      conversion.feed(piece);
      if (!piece.empty()) stream.recycle(std::move(piece));
      if (options.on_input_read) options.on_input_read(stream.input_bytes_read());
    }
    // A read woken by the stop ends the text early; that is no fault of it.
    if (stop_requested(options)) return std::nullopt;
    if (stream.out_of_memory()) throw std::bad_alloc();
    error = stream.error();
  }
  return conversion.finish(error);
}

// Feeds the text kept in a spill file, from its start, to the conversion.
Reading feed_spilled(int fd, const ConvertOptions& options, Conversion& conversion) {
  std::string piece;
  for (off_t offset = 0;;) {
    if (stop_requested(options)) return std::nullopt;
    piece.resize(DecompressedStream::kPieceSize);
    const ssize_t got = ::pread(fd, piece.data(), piece.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return conversion.finish(describe_os_error(errno));
    if (got == 0) return conversion.finish({});
    piece.resize(static_cast<std::size_t>(got));
    offset += got;
    conversion.feed(piece);
  }
}

// Whether the file open on `fd` is still the one `before` describes.
bool same_file(int fd, const struct stat& before) {
  struct stat now {};
  return ::fstat(fd, &now) == 0 && now.st_dev == before.st_dev && now.st_ino == before.st_ino &&
         now.st_size == before.st_size && now.st_mtim.tv_sec == before.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
}

// Whether a path names its last component as a folder ("name/", "name/.").
bool ends_with_separator(std::string_view path) {
  return !path.empty() && (path.back() == '/' || path.ends_with("/."));
}

bool is_one_component(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// The desktop driver around the conversion's state machine: the file checks,
// the input file and its decompression thread, and the copy as a file, all
// in the folder the caller holds open.
ProcessResult convert_file(const ProjectFile& file, const Messages& messages,
                           const ConvertOptions& options) {
  const ResultTexts texts(messages);
  // Existence, following links.
  struct stat info {};
  if (!is_one_component(file.name) || ::fstatat(file.folder_fd, file.name.c_str(), &info, 0) != 0) {
    return texts.refusal(ErrorKey::file_not_exists);
  }
  const auto extension = file_extension(file.name);
  if (file.name == "." || !extension || *extension != kProjectExtension) {
    return texts.refusal(ErrorKey::not_vtproj_file);
  }
  // Non-blocking open: a FIFO without a writer must not hold the call.
  const int fd =
      ::openat(file.folder_fd, file.name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return texts.failed_open_file(describe_os_error(errno));
  const OwnedFd input(fd);
  if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  struct stat opened {};
  const bool known = ::fstat(fd, &opened) == 0;
  // Until its writer opens it, a named pipe reads as empty, which is not
  // the end of a text.
  if (known && S_ISFIFO(opened.st_mode)) {
    if (options.on_waiting_for_writer) options.on_waiting_for_writer();
    switch (wait_for_pipe_writer(fd, options.pipe_writer_wait, wake_fd(options))) {
      case PipeWriterWait::Arrived:
        break;
      case PipeWriterWait::Woken:
        return ProcessResult::stopped();
      case PipeWriterWait::TimedOut:
        return texts.failed_open_file(describe_pipe_without_writer(*options.pipe_writer_wait));
    }
  }
  const bool rereadable = known && S_ISREG(opened.st_mode);
  // The copy is no more readable than its input; private when unknown.
  const mode_t permissions = known ? (opened.st_mode & 0666) : 0600;

  CopyFileTarget copy(file, texts, options, permissions);
  // An input that cannot be read twice keeps its text, past what is held
  // back, in a temporary file beside the copy.
  SpillFile spill(file.folder_fd);
  Conversion conversion(messages, copy, rereadable, &spill);
  Reading outcome = feed_decompressed(fd, options, conversion);
  if (outcome && outcome->kind == Conversion::Outcome::Kind::ReadAgain) {
    // The version came too late to hold the text back: the text is read
    // again from its start, this time straight into the copy, and must be
    // the same text. The spill file is the copy's temporary space: failing
    // to write it is a failure to write the copy, never the input's fault.
    if (spill.error() != 0) {
      const std::string description = describe_os_error(spill.error());
      return spill.failed_to_create() ? texts.failed_create_output(description)
                                      : texts.failed_write_compressed(description);
    }
    if (auto failure = conversion.start_second_pass()) return *failure;
    if (options.hooks.between_passes) options.hooks.between_passes();
    if (rereadable) {
      if (::lseek(fd, 0, SEEK_SET) < 0) return texts.failed_decompress(describe_os_error(errno));
      outcome = feed_decompressed(fd, options, conversion);
      if (outcome && outcome->kind != Conversion::Outcome::Kind::Result && !same_file(fd, opened)) {
        return texts.failed_decompress(kInputChangedDescription);
      }
    } else {
      outcome = feed_spilled(spill.fd(), options, conversion);
    }
  }
  // Stopped: the copy's target removes what was written as it goes.
  if (!outcome) return ProcessResult::stopped();
  switch (outcome->kind) {
    case Conversion::Outcome::Kind::Result:
      return outcome->result;
    case Conversion::Outcome::Kind::CopyWritten:
      return copy.publish();
    case Conversion::Outcome::Kind::ReadAgain:
      break;
  }
  return texts.internal_fault("second reading asked for a third");
}

// Runs `convert` and turns running out of memory or threads into a clean
// failure instead of a crash.
template <typename Convert>
ProcessResult guarded(const Messages& messages, const Convert& convert) {
  int error_number = 0;
  try {
    return convert();
  } catch (const std::bad_alloc&) {
    error_number = ENOMEM;
  } catch (const std::length_error&) {
    error_number = ENOMEM;
  } catch (const std::system_error& error) {
    error_number = error.code().value();
  }
  return ResultTexts(messages).failed_decompress(describe_os_error(error_number));
}

}  // namespace

std::string describe_pipe_without_writer(std::chrono::milliseconds wait) {
  const auto count = wait.count();
  const std::string span = count % 1000 == 0
                               ? std::to_string(count / 1000) + (count == 1000 ? " second" : " seconds")
                               : std::to_string(count) + " ms";
  return "no program opened the named pipe for writing within " + span;
}

ProcessResult convert_project(const ProjectFile& file, const Messages& messages,
                              const ConvertOptions& options) {
  return guarded(messages, [&] { return convert_file(file, messages, options); });
}

ProcessResult process_vtproj_file(const std::string& file_path, const Messages& messages,
                                  const ConvertOptions& options) {
  // A path with a NUL byte cannot name a file.
  const ResultTexts texts(messages);
  if (file_path.find('\0') != std::string::npos) return texts.refusal(ErrorKey::file_not_exists);
  const PathSplit split = split_path(file_path);
  if (!split.parent || !split.file_name) {
    // A root, ".", ".." or "": nothing to open beside a folder.
    struct stat info {};
    return texts.refusal(::stat(file_path.c_str(), &info) == 0 ? ErrorKey::not_vtproj_file
                                                              : ErrorKey::file_not_exists);
  }
  // The folder is opened once; everything after works inside it.
  const std::string& parent = *split.parent;
  const OwnedFd folder(
      ::open(parent.empty() ? "." : parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return texts.refusal(ErrorKey::file_not_exists);
  const ProjectFile file{folder.get(), *split.file_name, parent};
  // "name/" (or "name/.") names a folder, never a file.
  if (ends_with_separator(file_path)) {
    struct stat info {};
    if (::fstatat(folder.get(), file.name.c_str(), &info, 0) != 0 || !S_ISDIR(info.st_mode)) {
      return texts.refusal(ErrorKey::file_not_exists);
    }
  }
  return convert_project(file, messages, options);
}

}  // namespace vtproj
