// The outcome of converting one project file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vtproj/catalogue/error_key.h"

#include "vtproj/core/result_statuses.h"

namespace vtproj {

// Stopped: the caller asked the conversion to stop before it ended; nothing
// was written. It carries no text: the caller words it.
enum class ProcessStatus {
#define VTPROJ_STATUS_MEMBER(name, text) name,
  VTPROJ_RESULT_STATUSES(VTPROJ_STATUS_MEMBER)
#undef VTPROJ_STATUS_MEMBER
};

struct ProcessResult {
  ProcessStatus status = ProcessStatus::Error;
  std::string message;
  std::optional<std::string> output_path;  // only for Fixed: the copy's path as text
  // Only for Fixed: the copy's path byte for byte (its folder's bytes as
  // the caller showed them, which need not be UTF-8).
  std::optional<std::string> output_path_bytes;
  // Only for Error: what failed, in words a script can rely on whatever the
  // catalogue's language. For the engine's failures the catalogue key of the
  // text the message starts with ("contains_mask2"); a caller's own
  // refusals name theirs in the same style.
  std::string code;

  // `output_path_bytes` defaults to `output_path`.
  static ProcessResult fixed(std::string message, std::string output_path,
                             std::optional<std::string> output_path_bytes = std::nullopt) {
    std::string bytes = output_path_bytes ? std::move(*output_path_bytes) : output_path;
    return {ProcessStatus::Fixed, std::move(message), std::move(output_path), std::move(bytes), {}};
  }
  static ProcessResult already_fixed(std::string message) {
    return {ProcessStatus::AlreadyFixed, std::move(message), std::nullopt, std::nullopt, {}};
  }
  static ProcessResult error(ErrorKey key, std::string message) {
    return error(key_name(key), std::move(message));
  }
  static ProcessResult error(std::string_view code, std::string message) {
    return {ProcessStatus::Error, std::move(message), std::nullopt, std::nullopt, std::string(code)};
  }
  static ProcessResult stopped() { return {ProcessStatus::Stopped, {}, std::nullopt, std::nullopt, {}}; }
};

// The status's name in the result record (result_statuses.h).
const char* status_name(ProcessStatus status);

// Compact JSON: {"status":...,"message":...[,"output_path":...]} in that
// order, as the page receives it (without the code).
std::string to_json(const ProcessResult& result);

}  // namespace vtproj
