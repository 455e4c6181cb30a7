#include "cli/report.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "cli/display_name.h"
#include "vtproj/base/utf8.h"

namespace vtproj::cli {

namespace {

using Record = nlohmann::ordered_json;

// The name's bytes as a JSON array of numbers.
nlohmann::json name_bytes(std::string_view name) {
  return std::vector<std::uint8_t>(name.begin(), name.end());
}

// A record's first keys: the file's path as text and, when that lost bytes,
// as its bytes.
Record record_for(std::string_view path) {
  Record record;
  record["path"] = to_text_lossy(path);
  if (!is_valid_utf8(path)) record["path_bytes"] = name_bytes(path);
  return record;
}

// The copy's path: `text` as the result gives it, and its bytes when they are
// not UTF-8.
void add_output_path(Record& record, const std::string& text, std::string_view bytes) {
  record["output_path"] = text;
  if (!is_valid_utf8(bytes)) record["output_path_bytes"] = name_bytes(bytes);
}

std::string line_of(const Record& record) {
  return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string json_record(std::string_view path, const ProcessResult& result) {
  Record record = record_for(path);
  record["status"] = status_name(result.status);
  record["message"] = result.message;
  if (result.status == ProcessStatus::Error) record["code"] = result.code;
  if (result.status == ProcessStatus::Fixed && result.output_path) {
    // The copy's exact path comes with the result.
    add_output_path(record, *result.output_path, result.output_path_bytes.value_or(*result.output_path));
  }
  return line_of(record);
}

std::string json_record(std::string_view path, const SkippedFile& skipped) {
  Record record = record_for(path);
  record["status"] = "skipped";
  record["message"] = skipped.message;
  record["code"] = key_name(ErrorKey::output_exists);
  add_output_path(record, to_text_lossy(skipped.copy_path), skipped.copy_path);
  return line_of(record);
}

std::string summary_line(const Tally& tally, bool show_skipped) {
  std::string line = std::to_string(tally.total()) + " files: " + std::to_string(tally.converted) +
                     " converted, " + std::to_string(tally.already_fixed) + " already openable, ";
  if (show_skipped) line += std::to_string(tally.skipped) + " skipped, ";
  return line + std::to_string(tally.failed) + " failed\n";
}

}  // namespace

bool Report::add(std::string_view path, const ProcessResult& result) {
  switch (result.status) {
    case ProcessStatus::Fixed: ++tally_.converted; break;
    case ProcessStatus::AlreadyFixed: ++tally_.already_fixed; break;
    case ProcessStatus::Error:
    case ProcessStatus::Stopped: ++tally_.failed; break;
  }
  const bool failure =
      result.status == ProcessStatus::Error || result.status == ProcessStatus::Stopped;
  return print(path, result.message, failure,
               [&] { return json_record(path, result); });
}

bool Report::add(std::string_view path, const SkippedFile& skipped) {
  ++tally_.skipped;
  return print(path, skipped.message, false, [&] { return json_record(path, skipped); });
}

template <typename JsonRecord>
bool Report::print(std::string_view path, std::string_view message, bool failure,
                   const JsonRecord& json_record) {
  if (style_.quiet && !failure) return true;
  if (style_.json) return out_.write(json_record()) == 0;
  const std::string line = display_name(path) + ": " + escape_control_characters(message) + "\n";
  if (failure) {
    err_.write("vtproj-downgrade: " + line);
    return true;
  }
  return out_.write(line) == 0;
}

void Report::finish() {
  if (style_.quiet || tally_.total() < 2) return;
  err_.write(summary_line(tally_, style_.skip_existing));
}

}  // namespace vtproj::cli
