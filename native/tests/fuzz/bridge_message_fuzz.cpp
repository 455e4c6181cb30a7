// Fuzzes the parser of the messages the page posts to the shell.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/bridge_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = shell::parse_bridge_request(text);
  if (const auto* failure = std::get_if<std::string>(&parsed)) {
    if (failure->empty()) std::abort();
  } else if (const auto* invoke = std::get_if<shell::InvokeMessage>(&std::get<shell::BridgeRequest>(parsed))) {
    // What the shell passes on to a command is a value the page's text held.
    if (invoke->arguments.is_discarded()) std::abort();
  }
  return 0;
}
