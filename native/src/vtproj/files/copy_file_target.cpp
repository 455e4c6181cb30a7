#include "vtproj/files/copy_file_target.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "vtproj/base/os_error.h"
#include "vtproj/base/utf8.h"

namespace vtproj {

// Destroyed in reverse order: the writer's threads stop before the file goes.
struct CopyFileTarget::Output {
  explicit Output(PendingOutputFile::Naming naming) : file(naming) {}
  std::string file_name;   // the copy's name in the input's folder
  std::string path_bytes;  // the copy's path as shown, byte for byte
  PendingOutputFile file;
  std::unique_ptr<FdSink> sink;
  std::unique_ptr<ParallelGzipWriter> writer;
};

CopyFileTarget::CopyFileTarget(const ProjectFile& input, const ResultTexts& texts,
                               const ConvertOptions& options, mode_t permissions)
    : input_(input), texts_(texts), options_(options), permissions_(permissions) {}

CopyFileTarget::~CopyFileTarget() = default;

// Name, existence check and creation of the unpublished file, all in the
// input's folder.
std::variant<TextSink*, ProcessResult> CopyFileTarget::open() {
  auto output = std::make_unique<Output>(options_.hooks.hidden_temporary_output
                                             ? PendingOutputFile::Naming::HiddenNameOnly
                                             : PendingOutputFile::Naming::UnnamedWhenSupported);
  output->file_name = copy_file_name(input_.name);
  output->path_bytes = join_path(input_.folder_shown, output->file_name);
  // Anything at the output's name counts, a dangling symbolic link included:
  // nothing is ever written through a link.
  struct stat info {};
  if (::fstatat(input_.folder_fd, output->file_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    return texts_.output_exists(to_text_lossy(output->path_bytes));
  }
  if (const int error = output->file.create(input_.folder_fd, permissions_); error != 0) {
    return texts_.failed_create_output(describe_os_error(error));
  }
  output->sink = std::make_unique<FdSink>(output->file.fd());
  output->writer = std::make_unique<ParallelGzipWriter>(
      *output->sink, options_.threads, ParallelGzipWriter::kDefaultBlockSize,
      options_.background ? ThreadPriority::Background : ThreadPriority::Normal,
      options_.hooks.tamper_with_block);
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
  if (options_.hooks.before_publish) options_.hooks.before_publish(output.path_bytes);
  if (const int error = output.file.publish(output.file_name); error != 0) {
    // Something appeared at the output path while the copy was written.
    if (error == EEXIST) return texts_.output_exists(to_text_lossy(output.path_bytes));
    return texts_.failed_create_output(describe_os_error(error));
  }
  return texts_.fixed(output.path_bytes);
}

}  // namespace vtproj
