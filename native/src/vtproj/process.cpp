#include "vtproj/process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <system_error>

#include "vtproj/base/os_error.h"
#include "vtproj/base/owned_fd.h"
#include "vtproj/core/conversion.h"
#include "vtproj/core/project_path.h"
#include "vtproj/core/result_texts.h"
#include "vtproj/files/copy_file_target.h"
#include "vtproj/files/pipe_writer_wait.h"
#include "vtproj/files/spill_file.h"
#include "vtproj/gzip/decompressed_stream.h"

namespace vtproj {

namespace {

// Decompresses the file open on `fd` from where it stands and feeds every
// piece to the conversion; returns its outcome for the text read.
Conversion::Outcome feed_decompressed(int fd, const ConvertOptions& options,
                                      Conversion& conversion) {
  std::string error;
  {
    DecompressedStream stream(fd, options.background ? ThreadPriority::Background
                                                     : ThreadPriority::Normal);
    std::string piece;
    while (stream.next(piece)) {
      conversion.feed(piece);
      if (!piece.empty()) stream.recycle(std::move(piece));
      if (options.on_input_read) options.on_input_read(stream.input_bytes_read());
    }
    if (stream.out_of_memory()) throw std::bad_alloc();
    error = stream.error();
  }
  return conversion.finish(error);
}

// Feeds the text kept in a spill file, from its start, to the conversion.
Conversion::Outcome feed_spilled(int fd, Conversion& conversion) {
  std::string piece;
  for (off_t offset = 0;;) {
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

// The desktop driver around the conversion's state machine: the file checks,
// the input file and its decompression thread, and the copy as a file.
ProcessResult convert_file(const std::string& path, const Messages& messages,
                           const ConvertOptions& options) {
  const ResultTexts texts(messages);
  // Existence, following links; a path with a NUL byte cannot name a file.
  struct stat info {};
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &info) != 0) {
    return texts.refusal(ErrorKey::file_not_exists);
  }
  const PathSplit split = split_path(path);
  const auto extension = split.file_name ? file_extension(*split.file_name) : std::nullopt;
  if (!extension || *extension != kProjectExtension) {
    return texts.refusal(ErrorKey::not_vtproj_file);
  }
  // Non-blocking open: a FIFO without a writer must not hold the call.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return texts.failed_open_file(describe_os_error(errno));
  const OwnedFd input(fd);
  if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  struct stat opened {};
  const bool known = ::fstat(fd, &opened) == 0;
  // Until its writer opens it, a named pipe reads as empty, which is not
  // the end of a text.
  if (known && S_ISFIFO(opened.st_mode)) {
    if (options.waiting_for_pipe_writer) options.waiting_for_pipe_writer();
    if (wait_for_pipe_writer(fd, options.pipe_writer_wait) == PipeWriterWait::TimedOut) {
      return texts.failed_open_file(describe_pipe_without_writer(*options.pipe_writer_wait));
    }
  }
  const bool rereadable = known && S_ISREG(opened.st_mode);
  // The copy is no more readable than its input; private when unknown.
  const mode_t permissions = known ? (opened.st_mode & 0666) : 0600;

  CopyFileTarget copy(path, texts, options, permissions);
  // An input that cannot be read twice keeps its text, past what is held
  // back, in a temporary file beside the copy.
  const auto location = output_location_for(path);
  SpillFile spill(location ? location->directory : std::string());
  Conversion conversion(messages, copy, rereadable, &spill);
  Conversion::Outcome outcome = feed_decompressed(fd, options, conversion);
  if (outcome.kind == Conversion::Outcome::Kind::ReadAgain) {
    // The version came too late to hold the text back: the text is read
    // again from its start, this time straight into the copy, and must be
    // the same text.
    if (spill.error() != 0) return texts.failed_decompress(describe_os_error(spill.error()));
    if (auto failure = conversion.start_second_pass()) return *failure;
    if (options.between_passes) options.between_passes();
    if (rereadable) {
      if (::lseek(fd, 0, SEEK_SET) < 0) return texts.failed_decompress(describe_os_error(errno));
      outcome = feed_decompressed(fd, options, conversion);
      if (outcome.kind != Conversion::Outcome::Kind::Result && !same_file(fd, opened)) {
        return texts.failed_decompress(kInputChangedDescription);
      }
    } else {
      outcome = feed_spilled(spill.fd(), conversion);
    }
  }
  switch (outcome.kind) {
    case Conversion::Outcome::Kind::Result:
      return outcome.result;
    case Conversion::Outcome::Kind::CopyWritten:
      return copy.publish();
    case Conversion::Outcome::Kind::ReadAgain:
      break;
  }
  return texts.internal_fault("second reading asked for a third");
}

}  // namespace

std::string describe_pipe_without_writer(std::chrono::milliseconds wait) {
  const auto count = wait.count();
  const std::string span = count % 1000 == 0
                               ? std::to_string(count / 1000) + (count == 1000 ? " second" : " seconds")
                               : std::to_string(count) + " ms";
  return "no program opened the named pipe for writing within " + span;
}

ProcessResult process_vtproj_file(const std::string& file_path, const Messages& messages,
                                  const ConvertOptions& options) {
  int error_number = 0;
  try {
    return convert_file(file_path, messages, options);
  } catch (const std::bad_alloc&) {
    error_number = ENOMEM;
  } catch (const std::length_error&) {
    error_number = ENOMEM;
  } catch (const std::system_error& error) {
    error_number = error.code().value();
  }
  // Out of memory or threads: a clean failure instead of a crash.
  return ResultTexts(messages).failed_decompress(describe_os_error(error_number));
}

}  // namespace vtproj
