// Fuzzes the catalogue loader on text in memory: size and UTF-8 checks, the
// nesting measure and the TOML reader behind it. Any text must give a
// catalogue or a failure text, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vtproj/catalogue/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto loaded = vtproj::load_messages_from_text(text);
  if (const auto* failure = std::get_if<std::string>(&loaded)) {
    if (!failure->starts_with("CRITICAL ERROR: ")) std::abort();
  }
  return 0;
}
