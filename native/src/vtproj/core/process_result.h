// The outcome of converting one project file.
#pragma once

#include <optional>
#include <string>

namespace vtproj {

enum class ProcessStatus { Fixed, AlreadyFixed, Error };

struct ProcessResult {
  ProcessStatus status = ProcessStatus::Error;
  std::string message;
  std::optional<std::string> output_path;  // only for Fixed

  static ProcessResult fixed(std::string message, std::string output_path) {
    return {ProcessStatus::Fixed, std::move(message), std::move(output_path)};
  }
  static ProcessResult already_fixed(std::string message) {
    return {ProcessStatus::AlreadyFixed, std::move(message), std::nullopt};
  }
  static ProcessResult error(std::string message) {
    return {ProcessStatus::Error, std::move(message), std::nullopt};
  }
};

// "fixed", "already_fixed" or "error".
const char* status_name(ProcessStatus status);

// Compact JSON: {"status":...,"message":...[,"output_path":...]} in that order.
std::string to_json(const ProcessResult& result);

}  // namespace vtproj
