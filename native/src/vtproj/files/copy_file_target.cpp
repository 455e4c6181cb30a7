#include "vtproj/files/copy_file_target.h"

#include <sys/stat.h>

#include <cerrno>

#include "vtproj/base/os_error.h"
#include "vtproj/base/utf8.h"

namespace vtproj {

// Destroyed in reverse order: the writer's threads stop before the file goes.
struct CopyFileTarget::Output {
  explicit Output(PendingOutputFile::Naming naming) : file(naming) {}
  OutputLocation location;
  std::string path_text;  // the output path as shown to the user
  PendingOutputFile file;
  std::unique_ptr<FdSink> sink;
  std::unique_ptr<ParallelGzipWriter> writer;
};

CopyFileTarget::CopyFileTarget(const std::string& input_path, const ResultTexts& texts,
                               const ConvertOptions& options, mode_t permissions)
    : input_path_(input_path), texts_(texts), options_(options), permissions_(permissions) {}

CopyFileTarget::~CopyFileTarget() = default;

// Output folder, name, existence check and creation of the unpublished file.
std::variant<TextSink*, ProcessResult> CopyFileTarget::open() {
  auto location = output_location_for(input_path_);
  if (!location) return ProcessResult::error(texts_.errors().no_parent_dir);
  std::string path_text = to_text_lossy(location->path);
  // Anything at the output path counts, a dangling symbolic link included:
  // nothing is ever written through a link.
  struct stat info {};
  if (::lstat(location->path.c_str(), &info) == 0) return texts_.output_exists(path_text);
  auto output = std::make_unique<Output>(options_.hidden_temporary_output
                                             ? PendingOutputFile::Naming::HiddenNameOnly
                                             : PendingOutputFile::Naming::UnnamedWhenSupported);
  output->location = std::move(*location);
  output->path_text = std::move(path_text);
  if (const int error = output->file.create(output->location.directory, permissions_);
      error != 0) {
    return texts_.failed_create_output(describe_os_error(error));
  }
  output->sink = std::make_unique<FdSink>(output->file.fd());
  output->writer = std::make_unique<ParallelGzipWriter>(
      *output->sink, options_.threads, ParallelGzipWriter::kDefaultBlockSize,
      options_.background ? ThreadPriority::Background : ThreadPriority::Normal,
      options_.tamper_with_block);
  output_ = std::move(output);
  return output_->writer.get();
}

// Stops compressing and removes what was written.
void CopyFileTarget::discard() { output_.reset(); }

ProcessResult CopyFileTarget::publish() {
  if (!output_) return texts_.internal_fault("copy published before it was opened");
  Output& output = *output_;
  output.writer->finish();
  if (const auto& failure = output.writer->failure()) {
    const std::string description = describe_os_error(failure->error_number);
    switch (failure->phase) {
      case ParallelGzipWriter::Phase::Write:
        return texts_.failed_write_compressed(description);
      case ParallelGzipWriter::Phase::Finalize:
        return texts_.failed_finalize_compression(description);
      case ParallelGzipWriter::Phase::Check:
        // The unpublished file goes with the output.
        return texts_.copy_check_failed();
    }
  }
  if (const int error = output.file.sync(); error != 0) {
    return texts_.failed_finalize_compression(describe_os_error(error));
  }
  if (options_.before_publish) options_.before_publish(output.location.path);
  if (const int error = output.file.publish(output.location.file_name); error != 0) {
    // Something appeared at the output path while the copy was written.
    if (error == EEXIST) return texts_.output_exists(output.path_text);
    return texts_.failed_create_output(describe_os_error(error));
  }
  return texts_.fixed(output.path_text);
}

}  // namespace vtproj
