#include "support/test_messages.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vtproj::testing {

const Messages& real_messages() {
  static const Messages messages = [] {
    auto loaded = load_messages_from_file(VTPROJ_SOURCE_DIR "/resources/messages.toml");
    if (auto* error = std::get_if<std::string>(&loaded)) {
      std::fprintf(stderr, "%s\n", error->c_str());
      std::abort();
    }
    return std::get<Messages>(std::move(loaded));
  }();
  return messages;
}

std::string shipped_catalogue() {
  std::ifstream in(VTPROJ_SOURCE_DIR "/resources/messages.toml", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vtproj::testing
