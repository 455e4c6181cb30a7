// CRC-32 (the gzip polynomial) over bytes that arrive in pieces.
//
// One small interface so the code that must check or compute a gzip CRC-32
// does not depend on a particular library: ISA-L where the native build has
// it (crc32_isal.cpp), zlib elsewhere and in the browser (crc32_zlib.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vtproj {

// Continues `crc` (0 to start) over `size` bytes at `data`.
std::uint32_t crc32_update(std::uint32_t crc, const void* data, std::size_t size);

// The CRC-32 of two texts one after the other, from the CRC-32 of each and
// the second one's length (less than 2 GiB), so pieces checked apart need
// no second pass.
std::uint32_t crc32_join(std::uint32_t first, std::uint32_t second, std::uint64_t second_size);

}  // namespace vtproj
