#include "cli/report.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "cli/display_name.h"
#include "vtproj/base/utf8.h"

namespace vtproj::cli {

namespace {

// The name's bytes as a JSON array of numbers.
nlohmann::json name_bytes(std::string_view name) {
  return std::vector<std::uint8_t>(name.begin(), name.end());
}

}  // namespace

std::string json_record(std::string_view path, const ProcessResult& result) {
  nlohmann::ordered_json head;
  head["path"] = to_text_lossy(path);
  if (!is_valid_utf8(path)) head["path_bytes"] = name_bytes(path);
  std::string line = head.dump();
  line.pop_back();  // the closing brace: the result's keys follow
  const std::string record = to_json(result);
  line += ',';
  line.append(record, 1);  // without its opening brace
  // The record's "output_path" is text; the copy's exact path comes with the
  // result.
  const auto& output = result.output_path_bytes;
  if (result.status == ProcessStatus::Fixed && output && !is_valid_utf8(*output)) {
    line.pop_back();
    line += ",\"output_path_bytes\":" + name_bytes(*output).dump() + "}";
  }
  return line;
}

std::string summary_line(std::size_t converted, std::size_t already_fixed, std::size_t failed) {
  return std::to_string(converted + already_fixed + failed) + " files: " +
         std::to_string(converted) + " converted, " + std::to_string(already_fixed) +
         " already openable, " + std::to_string(failed) + " failed";
}

bool Report::add(std::string_view path, const ProcessResult& result) {
  const bool failure =
      result.status == ProcessStatus::Error || result.status == ProcessStatus::Stopped;
  switch (result.status) {
    case ProcessStatus::Fixed: ++converted_; break;
    case ProcessStatus::AlreadyFixed: ++already_fixed_; break;
    case ProcessStatus::Error:
    case ProcessStatus::Stopped: ++failed_; break;
  }
  if (style_.quiet && !failure) return true;
  if (style_.json) return out_.write(json_record(path, result) + "\n");
  const std::string line =
      display_name(path) + ": " + escape_control_characters(result.message) + "\n";
  if (failure) {
    err_.write("vtproj-downgrade: " + line);
    return true;
  }
  return out_.write(line);
}

void Report::finish() {
  const std::size_t total = converted_ + already_fixed_ + failed_;
  if (style_.quiet || total < 2) return;
  err_.write(summary_line(converted_, already_fixed_, failed_) + "\n");
}

}  // namespace vtproj::cli
