/*
 * Finds a page file by scanning the table for its path, and unpacks its Brotli data into a string
 * of the size recorded with it.
 */
#include "shell/assets.h"

#include <brotli/decode.h>

namespace shell {

const Asset* find_asset(const AssetTable& table, std::string_view path) {
  for (const Asset& asset : table.assets) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

std::optional<std::string> decompress_asset(const Asset& asset) {
  std::string out(asset.size, '\0');
  // Room in the buffer on the way in, bytes written on the way out.
  std::size_t decoded_size = out.size();
  const auto result = BrotliDecoderDecompress(
      asset.compressed.size(), asset.compressed.data(), &decoded_size,
      reinterpret_cast<uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != asset.size) return std::nullopt;
  return out;
}

}  // namespace shell
