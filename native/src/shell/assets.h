// The page's files, compressed with Brotli and built into the program.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shell {

struct Asset {
  std::string_view path;  // absolute within the page, e.g. "/index.html"
  std::string_view mime_type;
  std::span<const unsigned char> compressed;
  std::size_t size;  // decompressed
};

struct AssetTable {
  std::span<const Asset> assets;
};

// Exact-path lookup.
const Asset* find_asset(const AssetTable& table, std::string_view path);

// Decompressed content, or nothing when the data is damaged.
std::optional<std::string> decompress_asset(const Asset& asset);

}  // namespace shell
