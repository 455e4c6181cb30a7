// The WebAssembly build's own CRC-32 agrees with zlib's, whatever the length
// and alignment of the pieces it is fed.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>

#include "vtproj/crc32.h"

namespace {

TEST(Crc32PortableTest, AgreesWithZlibForEveryLengthAndSplit) {
  std::mt19937 random(44);
  std::string bytes(4099, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(random());
  for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 63u, 64u, 1000u, 4099u}) {
    const auto expected = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(length)));
    EXPECT_EQ(vtproj::crc32_update(0, bytes.data(), length), expected) << length;
    // Fed in two pieces cut at an odd place, starting off the 8-byte grid.
    const std::size_t cut = length / 3;
    const std::uint32_t first = vtproj::crc32_update(0, bytes.data(), cut);
    EXPECT_EQ(vtproj::crc32_update(first, bytes.data() + cut, length - cut), expected) << length;
  }
}

TEST(Crc32PortableTest, KnownValue) {
  EXPECT_EQ(vtproj::crc32_update(0, "123456789", 9), 0xcbf43926u);
}

}  // namespace
