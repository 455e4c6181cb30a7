// The finished user texts of a conversion's outcomes, joined from catalogue
// texts with the fixed separators ": " and ". ".
#pragma once

#include <string>
#include <string_view>

#include "vtproj/catalogue/messages.h"
#include "vtproj/core/process_result.h"

namespace vtproj {

class ResultTexts {
 public:
  explicit ResultTexts(const Messages& messages)
      : errors_(messages.errors), success_(messages.success) {}

  const ErrorMessages& errors() const { return errors_; }

  // A failure whose message is its text alone ("contains_mask2").
  ProcessResult refusal(ErrorKey key) const;

  ProcessResult failed_open_file(std::string_view description) const;
  ProcessResult failed_decompress(std::string_view description) const;
  ProcessResult unsupported_version() const;
  ProcessResult already_fixed() const;
  ProcessResult output_exists(std::string_view output_path) const;
  ProcessResult failed_create_output(std::string_view description) const;
  ProcessResult failed_write_compressed(std::string_view description) const;
  ProcessResult failed_finalize_compression(std::string_view description) const;
  // `output_path_bytes`: the copy's path as shown, byte for byte; the
  // message and the text path hold it as UTF-8 (U+FFFD for what is not).
  ProcessResult fixed(const std::string& output_path_bytes) const;
  // A deflated block of the copy did not inflate back to its text, so the
  // copy is not published: the tool's own fault (the compressor's, or the
  // memory's under it), reported as such in every build.
  ProcessResult copy_check_failed() const;
  // A state that the conversion's own logic rules out: stops a debug build
  // at once, naming `where`; a release build reports the tool's own fault
  // instead of blaming the file or the system.
  ProcessResult internal_fault(std::string_view where) const;

 private:
  const ErrorMessages& errors_;
  const SuccessMessages& success_;
};

}  // namespace vtproj
