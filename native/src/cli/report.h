// What vtproj-downgrade prints for each file and at the end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/line_writer.h"
#include "vtproj/core/process_result.h"

namespace vtproj::cli {

// One JSON Lines record: {"path":...,["path_bytes":[...],]} followed by the
// result record's own keys exactly as to_json writes them, then
// ["output_path_bytes":[...]]. "path_bytes" (the name's bytes) is there only
// when the name is not UTF-8; "path" then holds it with U+FFFD in place of
// each invalid sequence. "output_path_bytes" does the same for the copy's
// path, whose folder keeps the input's bytes.
std::string json_record(std::string_view path, const ProcessResult& result);

// "N files: X converted, Y already openable, Z failed".
std::string summary_line(std::size_t converted, std::size_t already_fixed, std::size_t failed);

struct ReportStyle {
  bool json = false;
  bool quiet = false;  // failures only
};

// Prints each outcome as it comes and counts them. Readable form: successes
// on standard output as "PATH: message", failures on standard error as
// "vtproj-downgrade: PATH: message". JSON form: every record on standard
// output. Only writing standard output can fail; standard error is best
// effort.
class Report {
 public:
  Report(ReportStyle style, LineWriter& out, LineWriter& err) : style_(style), out_(out), err_(err) {}

  // False when standard output could not be written.
  bool add(std::string_view path, const ProcessResult& result);
  // Writes the summary to standard error when more than one file was
  // reported (not with --quiet).
  void finish();

  std::size_t failed() const { return failed_; }

 private:
  ReportStyle style_;
  LineWriter& out_;
  LineWriter& err_;
  std::size_t converted_ = 0;
  std::size_t already_fixed_ = 0;
  std::size_t failed_ = 0;
};

}  // namespace vtproj::cli
