// CRC-32 by zlib, for the browser and for a native build without ISA-L.
#include <zlib.h>

#include "vtproj/gzip/crc32.h"

namespace vtproj {

std::uint32_t crc32_update(std::uint32_t crc, const void* data, std::size_t size) {
  return static_cast<std::uint32_t>(
      crc32_z(crc, static_cast<const Bytef*>(data), static_cast<z_size_t>(size)));
}

std::uint32_t crc32_join(std::uint32_t first, std::uint32_t second, std::uint64_t second_size) {
  // Blocks are far smaller than zlib's offset type, even where it has 32 bits.
  return static_cast<std::uint32_t>(crc32_combine(first, second, static_cast<z_off_t>(second_size)));
}

}  // namespace vtproj
