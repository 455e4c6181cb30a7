#include "cli/report.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "cli/display_name.h"
#include "vtproj/project_path.h"
#include "vtproj/utf8.h"

namespace vtproj::cli {

std::string json_record(std::string_view path, const ProcessResult& result) {
  nlohmann::ordered_json head;
  head["path"] = to_text_lossy(path);
  if (!is_valid_utf8(path)) head["path_bytes"] = std::vector<std::uint8_t>(path.begin(), path.end());
  std::string line = head.dump();
  line.pop_back();  // the closing brace: the result's keys follow
  const std::string record = to_json(result);
  line += ',';
  line.append(record, 1);  // without its opening brace
  return line;
}

std::string summary_line(std::size_t converted, std::size_t already_fixed, std::size_t failed) {
  return std::to_string(converted + already_fixed + failed) + " files: " +
         std::to_string(converted) + " converted, " + std::to_string(already_fixed) +
         " already openable, " + std::to_string(failed) + " failed";
}

bool Report::add(std::string_view path, const ProcessResult& result) {
  const bool failure = result.status == ProcessStatus::Error;
  switch (result.status) {
    case ProcessStatus::Fixed: ++converted_; break;
    case ProcessStatus::AlreadyFixed: ++already_fixed_; break;
    case ProcessStatus::Error: ++failed_; break;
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
