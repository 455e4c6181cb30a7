// What vtproj-downgrade prints for each file and at the end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/line_writer.h"
#include "vtproj/core/process_result.h"

namespace vtproj::cli {

// A file left alone because its converted copy is already there
// (--skip-existing). `message` is the catalogue's output_exists text, ": "
// and the copy's path as text; `copy_path` is that path's bytes.
struct SkippedFile {
  std::string message;
  std::string copy_path;
};

// How many files ended each way.
struct Tally {
  std::size_t converted = 0;
  std::size_t already_fixed = 0;
  std::size_t skipped = 0;
  std::size_t failed = 0;
  std::size_t total() const { return converted + already_fixed + skipped + failed; }
};

struct ReportStyle {
  bool json = false;
  bool quiet = false;          // failures only
  bool skip_existing = false;  // the summary counts skipped files
};

// Prints each outcome as it comes and counts them. Readable form: successes
// and skipped files on standard output as "PATH: message", failures on
// standard error as "vtproj-downgrade: PATH: message"; the summary is
// "N files: X converted, Y already openable, Z failed", with "S skipped"
// before the failures under --skip-existing. JSON form: every record on
// standard output as one object: "path" (and "path_bytes", the name's bytes,
// when it is not UTF-8: "path" then holds it with U+FFFD in place of each
// invalid sequence), the result record's keys as the page receives them,
// "code" for a failure, and "output_path_bytes" when the copy's path is not
// UTF-8. A skipped file's record has "status" "skipped", its message, the
// "code" "output_exists" and the copy's path. Only writing standard output
// can fail; standard error is best effort.
class Report {
 public:
  Report(ReportStyle style, LineWriter& out, LineWriter& err) : style_(style), out_(out), err_(err) {}

  // False when standard output could not be written.
  bool add(std::string_view path, const ProcessResult& result);
  bool add(std::string_view path, const SkippedFile& skipped);
  // Writes the summary to standard error when more than one file was
  // reported (not with --quiet).
  void finish();

  std::size_t failed() const { return tally_.failed; }

 private:
  // Prints one file's line, or its record from `json_record`.
  template <typename JsonRecord>
  bool print(std::string_view path, std::string_view message, bool failure,
             const JsonRecord& json_record);

  ReportStyle style_;
  LineWriter& out_;
  LineWriter& err_;
  Tally tally_;
};

}  // namespace vtproj::cli
