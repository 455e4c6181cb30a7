// CRC-32 (the gzip polynomial) over bytes that arrive in pieces.
//
// One small interface so the code that must check or compute a gzip CRC-32
// does not depend on a particular library; every build implements it with
// zlib (crc32_zlib.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vtproj {

// Continues `crc` (0 to start) over `size` bytes at `data`.
std::uint32_t crc32_update(std::uint32_t crc, const void* data, std::size_t size);

}  // namespace vtproj
