// The outcome of converting one project file.
#pragma once

#include <optional>
#include <string>

namespace vtproj {

// Stopped: the caller asked the conversion to stop before it ended; nothing
// was written. It carries no text: the caller words it.
enum class ProcessStatus { Fixed, AlreadyFixed, Error, Stopped };

struct ProcessResult {
  ProcessStatus status = ProcessStatus::Error;
  std::string message;
  std::optional<std::string> output_path;  // only for Fixed: the copy's path as text
  // Only for Fixed: the copy's path byte for byte (its folder's bytes as
  // the caller showed them, which need not be UTF-8).
  std::optional<std::string> output_path_bytes;

  // `output_path_bytes` defaults to `output_path`.
  static ProcessResult fixed(std::string message, std::string output_path,
                             std::optional<std::string> output_path_bytes = std::nullopt) {
    std::string bytes = output_path_bytes ? std::move(*output_path_bytes) : output_path;
    return {ProcessStatus::Fixed, std::move(message), std::move(output_path), std::move(bytes)};
  }
  static ProcessResult already_fixed(std::string message) {
    return {ProcessStatus::AlreadyFixed, std::move(message), std::nullopt, std::nullopt};
  }
  static ProcessResult error(std::string message) {
    return {ProcessStatus::Error, std::move(message), std::nullopt, std::nullopt};
  }
  static ProcessResult stopped() { return {ProcessStatus::Stopped, {}, std::nullopt, std::nullopt}; }
};

// "fixed", "already_fixed", "error" or "stopped".
const char* status_name(ProcessStatus status);

// Compact JSON: {"status":...,"message":...[,"output_path":...]} in that order.
std::string to_json(const ProcessResult& result);

}  // namespace vtproj
