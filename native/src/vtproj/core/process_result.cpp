#include "vtproj/core/process_result.h"

#include <nlohmann/json.hpp>

namespace vtproj {

const char* status_name(ProcessStatus status) {
  switch (status) {
    case ProcessStatus::Fixed:
      return "fixed";
    case ProcessStatus::AlreadyFixed:
      return "already_fixed";
    case ProcessStatus::Stopped:
      return "stopped";
    case ProcessStatus::Error:
      break;
  }
  return "error";
}

std::string to_json(const ProcessResult& result) {
  nlohmann::ordered_json object;
  object["status"] = status_name(result.status);
  object["message"] = result.message;
  if (result.status == ProcessStatus::Fixed && result.output_path) {
    object["output_path"] = *result.output_path;
  }
  // Invalid UTF-8 in a string becomes U+FFFD here; the library's default handler would throw
  // instead.
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace vtproj
