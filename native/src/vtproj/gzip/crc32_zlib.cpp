// CRC-32 by zlib, for the native build.
#include <zlib.h>

#include "vtproj/gzip/crc32.h"

namespace vtproj {

std::uint32_t crc32_update(std::uint32_t crc, const void* data, std::size_t size) {
  return static_cast<std::uint32_t>(
      crc32_z(crc, static_cast<const Bytef*>(data), static_cast<z_size_t>(size)));
}

}  // namespace vtproj
