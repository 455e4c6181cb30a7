// The converted copy as a file beside the input, for the desktop build: its
// name, the check that nothing is in its place, an unpublished file that the
// compression threads write, and its publication under the final name.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "vtproj/base/byte_sink.h"
#include "vtproj/core/conversion.h"
#include "vtproj/core/convert_options.h"
#include "vtproj/core/project_path.h"
#include "vtproj/core/result_texts.h"
#include "vtproj/files/output_file.h"
#include "vtproj/files/project_file.h"
#include "vtproj/gzip/parallel_gzip_writer.h"

namespace vtproj {

class CopyFileTarget : public CopyTarget {
 public:
  // The copy goes beside `input`, in its folder's descriptor. `permissions`:
  // the copy's permission bits before the umask (the input's, so the copy is
  // no more readable than it). The options give the compression threads,
  // their priority, and the hooks on the unpublished file.
  CopyFileTarget(const ProjectFile& input, const ResultTexts& texts,
                 const ConvertOptions& options, mode_t permissions);
  ~CopyFileTarget() override;

  std::variant<TextSink*, ProcessResult> open() override;
  void discard() override;

  // Ends the compressed stream, flushes the file and publishes it; the
  // "fixed" result, or the failure's.
  ProcessResult publish();

 private:
  struct Output;

  const ProjectFile& input_;
  const ResultTexts& texts_;
  const ConvertOptions& options_;
  mode_t permissions_;
  std::unique_ptr<Output> output_;
};

}  // namespace vtproj
