// The outcome of converting one project file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vtproj/catalogue/error_key.h"

#include "vtproj/core/result_statuses.h"

namespace vtproj {

enum class ProcessStatus {
#define VTPROJ_STATUS_MEMBER(name, text) name,
  VTPROJ_RESULT_STATUSES(VTPROJ_STATUS_MEMBER)
#undef VTPROJ_STATUS_MEMBER
};

struct ProcessResult {
  ProcessStatus status = ProcessStatus::Error;
  std::string message;
  std::optional<std::string> output_path;  // only for Fixed
  // Only for Error: what failed, in words a script can rely on whatever the
  // catalogue's language. For the engine's failures the catalogue key of the
  // text the message starts with ("contains_mask2"); a caller's own
  // refusals name theirs in the same style.
  std::string code;

  static ProcessResult fixed(std::string message, std::string output_path) {
    return {ProcessStatus::Fixed, std::move(message), std::move(output_path), {}};
  }
  static ProcessResult already_fixed(std::string message) {
    return {ProcessStatus::AlreadyFixed, std::move(message), std::nullopt, {}};
  }
  static ProcessResult error(ErrorKey key, std::string message) {
    return error(key_name(key), std::move(message));
  }
  static ProcessResult error(std::string_view code, std::string message) {
    return {ProcessStatus::Error, std::move(message), std::nullopt, std::string(code)};
  }
};

// The status's name in the result record (result_statuses.h).
const char* status_name(ProcessStatus status);

// Compact JSON: {"status":...,"message":...[,"output_path":...]} in that
// order, as the page receives it (without the code).
std::string to_json(const ProcessResult& result);

}  // namespace vtproj
