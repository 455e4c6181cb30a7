/*
 * Checks lookup and decompression of embedded page files, using a small table made from one Brotli
 * stream.
 */
#include "shell/assets.h"

#include <gtest/gtest.h>

namespace {

// "hello page" compressed by the Brotli encoder (brotli CLI).
constexpr unsigned char kHello[] = {0x8f, 0x04, 0x80, 0x68, 0x65, 0x6c, 0x6c,
                                    0x6f, 0x20, 0x70, 0x61, 0x67, 0x65, 0x03};

// The last field is the expected decompressed size. "hello page" has 10 bytes, so the first entry
// is sound, the second holds only 5 of the 14 compressed bytes, and the third claims 11.
const shell::Asset kAssets[] = {
    {"/index.html", "text/html", {kHello, sizeof kHello}, 10},
    {"/assets/damaged.js", "text/javascript", {kHello, 5}, 10},
    {"/assets/wrong-size.css", "text/css", {kHello, sizeof kHello}, 11},
};
const shell::AssetTable kTable{kAssets};

TEST(Assets, LooksUpByExactPathOnly) {
  // Comparing addresses shows that the entry itself is returned, not a copy.
  EXPECT_EQ(shell::find_asset(kTable, "/index.html"), &kAssets[0]);
  for (const char* path : {"index.html", "/", "/INDEX.HTML", "/index.html/", "/index.html?x=1", ""}) {
    EXPECT_EQ(shell::find_asset(kTable, path), nullptr) << path;
  }
}

TEST(Assets, DecompressesAndRefusesDamagedData) {
  EXPECT_EQ(shell::decompress_asset(kAssets[0]), "hello page");
  EXPECT_FALSE(shell::decompress_asset(kAssets[1]).has_value());
  EXPECT_FALSE(shell::decompress_asset(kAssets[2]).has_value());
}

}  // namespace
