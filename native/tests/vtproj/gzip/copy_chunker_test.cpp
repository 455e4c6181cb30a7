#include "vtproj/gzip/copy_chunker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "vtproj/gzip/block_deflater.h"
#include "vtproj/gzip/crc32.h"
#include "vtproj/gzip/gzip_format.h"
#include "vtproj/gzip/gzip_test_data.h"
#include "vtproj/gzip/parallel_gzip_writer.h"

namespace vtproj {
namespace {

// One block as a deflate worker gets it, and what it gives back.
struct Taken {
  std::string bytes;
  std::size_t dictionary_size;
  bool last;
  DeflatedBytes deflated;
  std::uint32_t crc = 0;
};

// The copy as the browser makes it: the text written to the chunker in
// pieces, each block taken as soon as it is ready, the blocks deflated in
// `order` (by separate deflaters, as separate workers would), then joined
// in stream order with the header and the trailer.
std::string chunked_copy(std::string_view text, std::size_t block_size, std::size_t piece,
                         unsigned workers, std::uint32_t order_seed) {
  CopyChunker chunker(block_size);
  std::vector<Taken> blocks;
  auto take_ready = [&] {
    while (auto block = chunker.next()) {
      blocks.push_back({std::string(block->bytes), block->dictionary_size, block->last, {}});
      chunker.taken();
    }
  };
  for (std::size_t at = 0; at < text.size(); at += piece) {
    chunker.write(text.substr(at, piece));
    take_ready();
  }
  chunker.end();
  take_ready();
  EXPECT_TRUE(chunker.done());

  std::vector<std::size_t> order(blocks.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(order_seed));
  std::vector<BlockDeflater> deflaters(workers);
  for (std::size_t i = 0; i < order.size(); ++i) {
    Taken& block = blocks[order[i]];
    const PrimedBlock primed{block.bytes, block.dictionary_size};
    deflaters[i % workers].compress(primed, block.last, block.deflated);
    block.crc = crc32_update(0, primed.text().data(), primed.text().size());
  }

  std::string copy(reinterpret_cast<const char*>(kGzipCopyHeader), sizeof kGzipCopyHeader);
  std::uint32_t crc = 0;
  for (const Taken& block : blocks) {
    copy.append(block.deflated.data.get(), block.deflated.size);
    crc = crc32_join(crc, block.crc, block.bytes.size() - block.dictionary_size);
  }
  std::uint8_t trailer[kGzipTrailerSize];
  write_gzip_trailer(trailer, crc, chunker.size());
  copy.append(reinterpret_cast<const char*>(trailer), sizeof trailer);
  return copy;
}

std::string desktop_copy(std::string_view text, std::size_t block_size) {
  StringSink sink;
  ParallelGzipWriter writer(sink, 2, block_size);
  writer.write(text);
  writer.finish();
  return sink.bytes;
}

struct Text {
  const char* name;
  std::string (*make)(std::size_t block);
};

const Text kTexts[] = {
    {"empty", [](std::size_t) { return std::string(); }},
    {"one byte", [](std::size_t) { return std::string("<"); }},
    {"exactly one block", [](std::size_t block) { return testing::project_text(block).substr(0, block); }},
    {"one block and a byte", [](std::size_t block) { return testing::project_text(block + 1).substr(0, block + 1); }},
    {"many blocks", [](std::size_t block) { return testing::project_text(7 * block + 4321); }},
    {"random bytes", [](std::size_t block) { return testing::random_bytes(3 * block + 99); }},
    {"a long run", [](std::size_t block) { return std::string(4 * block + 5, 'a'); }},
    {"the version across a block's end",
     [](std::size_t block) {
       std::string text = testing::project_text(3 * block);
       text.replace(block - 7, 12, "Version=\"44\"");
       return text;
     }},
};

// Every text, several block sizes and pieces, blocks deflated out of order by
// one to eight workers: one gzip member with the exact text and its CRC and
// length, and the very bytes the desktop writes for the same block size.
TEST(CopyChunker, BlocksDeflatedAnywhereJoinIntoTheDesktopsMember) {
  for (const Text& kind : kTexts) {
    for (std::size_t block : {kDeflateDictionarySize, std::size_t{100'000}, kDeflateBlockSize}) {
      const std::string text = kind.make(block);
      const std::string expected = desktop_copy(text, block);
      for (const auto& [piece, workers, seed] :
           {std::tuple{std::size_t{4096}, 1u, 1u}, {std::size_t{65536}, 2u, 2u},
            {text.size() + 1, 8u, 3u}}) {
        SCOPED_TRACE(::testing::Message() << kind.name << ", blocks of " << block << ", pieces of "
                                          << piece << ", " << workers << " workers");
        const std::string copy = chunked_copy(text, block, piece, workers, seed);
        EXPECT_EQ(testing::gunzip(copy), text);
        EXPECT_TRUE(gzip_trailer_matches(
            reinterpret_cast<const std::uint8_t*>(copy.data() + copy.size() - kGzipTrailerSize),
            testing::crc_of(text), text.size()));
        EXPECT_EQ(copy, expected);
      }
    }
  }
}

}  // namespace
}  // namespace vtproj
