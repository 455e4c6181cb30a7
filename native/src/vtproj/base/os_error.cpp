#include "vtproj/base/os_error.h"

#include <cstring>

namespace vtproj {
namespace {

// strerror_r comes in two forms: GNU's returns the text (maybe a static
// string instead of the buffer), POSIX's (musl, the WebAssembly build's C
// library) fills the buffer and returns a status.
[[maybe_unused]] const char* error_text(const char* returned, const char*) { return returned; }
[[maybe_unused]] const char* error_text(int, const char* buffer) { return buffer; }

}  // namespace

std::string describe_os_error(int error_number) {
  char buffer[256] = {};
  const char* text = error_text(strerror_r(error_number, buffer, sizeof buffer), buffer);
  return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace vtproj
