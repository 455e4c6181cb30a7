// CRC-32 by ISA-L, for the native build where ISA-L is found: several times
// faster than zlib's on the copy's blocks. Joining two CRC-32s is zlib's.
#include <isa-l/crc.h>
#include <zlib.h>

#include "vtproj/gzip/crc32.h"

namespace vtproj {

std::uint32_t crc32_update(std::uint32_t crc, const void* data, std::size_t size) {
  // ISA-L takes the length as 64 bits, so any block fits.
  return crc32_gzip_refl(crc, static_cast<const unsigned char*>(data), size);
}

std::uint32_t crc32_join(std::uint32_t first, std::uint32_t second, std::uint64_t second_size) {
  // Blocks are far smaller than zlib's offset type, even where it has 32 bits.
  return static_cast<std::uint32_t>(crc32_combine(first, second, static_cast<z_off_t>(second_size)));
}

}  // namespace vtproj
