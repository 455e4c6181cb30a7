#include "vtproj/process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
#include <stdexcept>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "vtproj/byte_sink.h"
#include "vtproj/decompressed_stream.h"
#include "vtproj/marker_search.h"
#include "vtproj/os_error.h"
#include "vtproj/output_file.h"
#include "vtproj/parallel_gzip_writer.h"
#include "vtproj/project_path.h"
#include "vtproj/utf8.h"
#include "vtproj/xml_version.h"

namespace vtproj {

namespace {

constexpr std::uint32_t kConvertedVersion = 44;
constexpr std::string_view kWrittenVersionValue = "43";
constexpr std::string_view kNewerMaskMarker = "KQ.ORVT KQMask2";
// Text kept while the version is still unknown. Past this, a regular file is
// read a second time for the rewrite instead.
constexpr std::size_t kMaxHeldBackText = 8 * 1024 * 1024;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Replaces the bytes of the project's version value with "43" in a text that
// passes through in pieces, whatever form the value was written in.
class VersionValuePatch {
 public:
  explicit VersionValuePatch(std::optional<VersionValueSpan> span) : span_(span) {}

  template <typename Write>
  void apply(std::string_view piece, Write&& write) {
    const std::uint64_t start = offset_;
    offset_ += piece.size();
    if (!span_ || offset_ <= span_->begin || start >= span_->end) {
      write(piece);
      return;
    }
    if (span_->begin > start) write(piece.substr(0, span_->begin - start));
    if (!replaced_) {
      write(kWrittenVersionValue);
      replaced_ = true;
    }
    if (span_->end < offset_) write(piece.substr(span_->end - start));
  }

 private:
  std::optional<VersionValueSpan> span_;
  std::uint64_t offset_ = 0;
  bool replaced_ = false;
};

std::string join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const auto part : parts) text.append(part);
  return text;
}

class Conversion {
 public:
  Conversion(const std::string& path, const Messages& messages, const ConvertOptions& options)
      : path_(path), errors_(messages.errors), success_(messages.success), options_(options) {}

  ProcessResult run();

 private:
  // The converted copy being written.
  struct Output {
    explicit Output(PendingOutputFile::Naming naming) : file(naming) {}
    OutputLocation location;
    std::string path_text;  // the output path as shown to the user
    PendingOutputFile file;
    std::unique_ptr<FdSink> sink;
    std::unique_ptr<ParallelGzipWriter> writer;
    VersionRewriter rewriter;
    std::unique_ptr<VersionValuePatch> patch;
    std::string rewritten;
  };
  enum class OutputState { AwaitingVersion, Writing, Deferred, Off };

  ProcessResult failed_decompress(std::string_view description) const {
    return ProcessResult::error(join({errors_.failed_decompress, ": ", description, ". ",
                                      errors_.failed_decompress_hint}));
  }

  ThreadPriority worker_priority() const {
    return options_.background ? ThreadPriority::Background : ThreadPriority::Normal;
  }
  void take_piece(std::string& piece);
  bool version_may_be_convertible() const {
    if (!version_->decided()) return true;
    const auto* number = std::get_if<std::uint32_t>(&version_->result());
    return number && *number == kConvertedVersion;
  }
  void on_version_decided();
  std::optional<ProcessResult> open_output();
  void write_converted(std::string_view text);
  void stop_output();
  std::optional<ProcessResult> rewrite_from_start();
  ProcessResult finish_output();

  const std::string& path_;
  const ErrorMessages& errors_;
  const SuccessMessages& success_;
  ConvertOptions options_;
  int input_fd_ = -1;
  bool input_rereadable_ = false;
  // The copy is no more readable than its input; private when unknown.
  mode_t output_permissions_ = 0600;

  Utf8Validator utf8_;
  std::unique_ptr<VersionReader> version_;
  StreamingSearch marker_{kNewerMaskMarker};

  OutputState state_ = OutputState::AwaitingVersion;
  std::vector<std::string> held_back_;
  std::size_t held_back_size_ = 0;
  std::unique_ptr<Output> output_;
  std::optional<ProcessResult> output_failure_;  // decided before the end, reported in order
};

ProcessResult Conversion::run() {
  // Existence, following links; a path with a NUL byte cannot name a file.
  struct stat info {};
  if (path_.find('\0') != std::string::npos || ::stat(path_.c_str(), &info) != 0) {
    return ProcessResult::error(errors_.file_not_exists);
  }
  const PathSplit split = split_path(path_);
  const auto extension = split.file_name ? file_extension(*split.file_name) : std::nullopt;
  if (!extension || *extension != kProjectExtension) {
    return ProcessResult::error(errors_.not_vtproj_file);
  }
  // Non-blocking open: a FIFO without a writer must not hold the call.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    return ProcessResult::error(join({errors_.failed_open_file, ": ", describe_os_error(errno)}));
  }
  FileDescriptor input(fd);
  if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  struct stat opened {};
  input_fd_ = fd;
  const bool known = ::fstat(fd, &opened) == 0;
  input_rereadable_ = known && S_ISREG(opened.st_mode);
  if (known) output_permissions_ = opened.st_mode & 0666;

  version_ = std::make_unique<VersionReader>(errors_);
  std::string stream_error;
  {
    DecompressedStream stream(fd, worker_priority());
    std::string piece;
    while (stream.next(piece)) {
      take_piece(piece);
      if (!piece.empty()) stream.recycle(std::move(piece));
      if (options_.on_input_read) options_.on_input_read(stream.input_bytes_read());
    }
    if (stream.out_of_memory()) throw std::bad_alloc();
    stream_error = stream.error();
  }
  const bool valid_text = utf8_.finish();
  if (!version_->decided()) {
    version_->finish();
    if (state_ == OutputState::AwaitingVersion) on_version_decided();
  }
  if (output_) {
    output_->rewritten.clear();
    output_->rewriter.finish(output_->rewritten);
    write_converted(output_->rewritten);
  }

  // The outcome, in the order of the checks.
  if (!stream_error.empty()) return failed_decompress(stream_error);
  if (!valid_text) return failed_decompress(kInvalidUtf8Description);
  const VersionResult& version = version_->result();
  if (const auto* text = std::get_if<std::string>(&version)) return ProcessResult::error(*text);
  const std::uint32_t number = std::get<std::uint32_t>(version);
  if (number > kConvertedVersion) {
    return ProcessResult::error(
        join({errors_.unsupported_version, ". ", errors_.unsupported_version_hint}));
  }
  if (number < kConvertedVersion) return ProcessResult::already_fixed(success_.already_fixed);
  if (marker_.found()) return ProcessResult::error(errors_.contains_mask2);
  if (output_failure_) return *output_failure_;
  if (state_ == OutputState::Deferred) {
    if (auto failure = rewrite_from_start()) return *failure;
  }
  return finish_output();
}

// Takes the piece's bytes when it has to keep them; otherwise leaves the
// piece to the caller.
void Conversion::take_piece(std::string& piece) {
  if (utf8_.valid()) utf8_.feed(piece);
  if (!version_->decided()) version_->feed(piece);
  // The marker only matters for a file that is converted.
  if (!marker_.found() && version_may_be_convertible()) marker_.feed(piece);
  if (!utf8_.valid() || marker_.found()) stop_output();

  switch (state_) {
    case OutputState::AwaitingVersion:
      if (input_rereadable_ && held_back_size_ + piece.size() > kMaxHeldBackText) {
        held_back_.clear();
        held_back_size_ = 0;
        state_ = OutputState::Deferred;
      } else {
        held_back_size_ += piece.size();
        held_back_.push_back(std::move(piece));
        piece.clear();
      }
      if (version_->decided()) on_version_decided();
      break;
    case OutputState::Writing:
      output_->rewritten.clear();
      output_->rewriter.feed(piece, output_->rewritten);
      write_converted(output_->rewritten);
      break;
    case OutputState::Deferred:
    case OutputState::Off:
      break;
  }
}

// Starts the copy once the version is known to be 44, unless the outcome is
// already known to be something else; a deferred copy starts after the end.
void Conversion::on_version_decided() {
  const VersionResult& version = version_->result();
  const auto* number = std::get_if<std::uint32_t>(&version);
  const bool convert = number && *number == kConvertedVersion && utf8_.valid() && !marker_.found();
  if (!convert) {
    stop_output();
    return;
  }
  if (state_ == OutputState::Deferred) return;
  if (auto failure = open_output()) {
    output_failure_ = std::move(failure);
    stop_output();
    return;
  }
  state_ = OutputState::Writing;
  std::vector<std::string> held = std::move(held_back_);
  held_back_size_ = 0;
  for (auto& piece : held) {
    output_->rewritten.clear();
    output_->rewriter.feed(piece, output_->rewritten);
    write_converted(output_->rewritten);
    std::string().swap(piece);
  }
}

// Output folder, name, existence check and creation of the unpublished file.
std::optional<ProcessResult> Conversion::open_output() {
  auto location = output_location_for(path_);
  if (!location) return ProcessResult::error(errors_.no_parent_dir);
  std::string path_text = to_text_lossy(location->path);
  // Anything at the output path counts, a dangling symbolic link included:
  // nothing is ever written through a link.
  struct stat info {};
  if (::lstat(location->path.c_str(), &info) == 0) {
    return ProcessResult::error(
        join({errors_.output_exists, ": ", path_text, ". ", errors_.output_exists_hint}));
  }
  auto output = std::make_unique<Output>(options_.hidden_temporary_output
                                             ? PendingOutputFile::Naming::HiddenNameOnly
                                             : PendingOutputFile::Naming::UnnamedWhenSupported);
  output->location = std::move(*location);
  output->path_text = std::move(path_text);
  if (const int error = output->file.create(output->location.directory, output_permissions_);
      error != 0) {
    return ProcessResult::error(
        join({errors_.failed_create_output, ": ", describe_os_error(error)}));
  }
  output->sink = std::make_unique<FdSink>(output->file.fd());
  output->writer = std::make_unique<ParallelGzipWriter>(
      *output->sink, options_.threads, ParallelGzipWriter::kDefaultBlockSize, worker_priority());
  output->patch = std::make_unique<VersionValuePatch>(version_->value_span());
  output_ = std::move(output);
  return std::nullopt;
}

void Conversion::write_converted(std::string_view text) {
  if (!output_ || text.empty()) return;
  ParallelGzipWriter& writer = *output_->writer;
  output_->patch->apply(text, [&](std::string_view part) { writer.write(part); });
}

// The copy will not be published: stop compressing and drop what was written.
void Conversion::stop_output() {
  state_ = OutputState::Off;
  held_back_.clear();
  held_back_size_ = 0;
  output_.reset();
}

// Used when the version came too late to hold the text back: the file is
// read again from its start, this time straight into the copy.
std::optional<ProcessResult> Conversion::rewrite_from_start() {
  if (auto failure = open_output()) return failure;
  if (::lseek(input_fd_, 0, SEEK_SET) < 0) return failed_decompress(describe_os_error(errno));
  state_ = OutputState::Writing;
  DecompressedStream stream(input_fd_, worker_priority());
  std::string piece;
  while (stream.next(piece)) {
    output_->rewritten.clear();
    output_->rewriter.feed(piece, output_->rewritten);
    write_converted(output_->rewritten);
    stream.recycle(std::move(piece));
  }
  if (stream.out_of_memory()) throw std::bad_alloc();
  if (!stream.error().empty()) return failed_decompress(stream.error());
  output_->rewritten.clear();
  output_->rewriter.finish(output_->rewritten);
  write_converted(output_->rewritten);
  return std::nullopt;
}

ProcessResult Conversion::finish_output() {
  // Every path that leaves no copy open has returned its outcome before.
  if (!output_) return failed_decompress(describe_os_error(EIO));
  Output& output = *output_;
  output.writer->finish();
  if (const auto& failure = output.writer->failure()) {
    const std::string& text = failure->phase == ParallelGzipWriter::Phase::Write
                                  ? errors_.failed_write_compressed
                                  : errors_.failed_finalize_compression;
    return ProcessResult::error(join({text, ": ", describe_os_error(failure->error_number)}));
  }
  if (const int error = output.file.sync(); error != 0) {
    return ProcessResult::error(
        join({errors_.failed_finalize_compression, ": ", describe_os_error(error)}));
  }
  const std::string& shown_path = output.path_text;
  if (options_.before_publish) options_.before_publish(output.location.path);
  if (const int error = output.file.publish(output.location.file_name); error != 0) {
    // Something appeared at the output path while the copy was written.
    if (error == EEXIST) {
      return ProcessResult::error(
          join({errors_.output_exists, ": ", shown_path, ". ", errors_.output_exists_hint}));
    }
    return ProcessResult::error(
        join({errors_.failed_create_output, ": ", describe_os_error(error)}));
  }
  return ProcessResult::fixed(join({success_.fixed, ": ", shown_path}), shown_path);
}

}  // namespace

ProcessResult process_vtproj_file(const std::string& file_path, const Messages& messages,
                                  const ConvertOptions& options) {
  int error_number = 0;
  try {
    Conversion conversion(file_path, messages, options);
    return conversion.run();
  } catch (const std::bad_alloc&) {
    error_number = ENOMEM;
  } catch (const std::length_error&) {
    error_number = ENOMEM;
  } catch (const std::system_error& error) {
    error_number = error.code().value();
  }
  // Out of memory or threads: a clean failure instead of a crash.
  return ProcessResult::error(join({messages.errors.failed_decompress, ": ",
                                    describe_os_error(error_number), ". ",
                                    messages.errors.failed_decompress_hint}));
}

CommandReply process_vtproj_file_command(std::string_view arguments_json,
                                         const Messages& messages,
                                         const ConvertOptions& options) {
  static constexpr std::string_view kPrefix =
      "invalid args `filePath` for command `process_vtproj_file`: ";
  const auto arguments = nlohmann::json::parse(arguments_json, nullptr, false);
  if (arguments.is_discarded() || !arguments.is_object()) {
    return {false, join({kPrefix, "the arguments must be a JSON object"})};
  }
  const auto found = arguments.find("filePath");
  if (found == arguments.end()) {
    return {false, join({kPrefix, "command process_vtproj_file missing required key filePath"})};
  }
  if (!found->is_string()) {
    return {false, join({kPrefix, "invalid type: ", found->type_name(), ", expected a string"})};
  }
  const ProcessResult result = process_vtproj_file(found->get<std::string>(), messages, options);
  return {true, to_json(result)};
}

}  // namespace vtproj
