#include "shell/page_session.h"

#include <cstdint>
#include <random>

namespace shell {
namespace {

// 128 bits from the system's random source, as hexadecimal digits.
std::string random_token() {
  static std::random_device device;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 4; ++i) {
    std::uint32_t bits = device();
    for (int j = 0; j < 8; ++j, bits >>= 4) token += kDigits[bits & 0xf];
  }
  return token;
}

}  // namespace

std::optional<std::string> PageSession::start() {
  if (!token_.empty()) return std::nullopt;
  token_ = random_token();
  return token_;
}

}  // namespace shell
