#include "vtproj/gzip/block_deflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "vtproj/gzip/deflated_block_check.h"
#include "vtproj/gzip/gzip_test_data.h"

namespace vtproj {
namespace {

// A raw deflate stream inflated in one go with zlib; empty when it does not
// end exactly at the end of `stream`.
std::string raw_inflate(std::string_view stream, std::size_t expected_size) {
  z_stream z{};
  inflateInit2(&z, -15);
  std::string out(expected_size + 1, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int ret = inflate(&z, Z_FINISH);
  const bool whole = ret == Z_STREAM_END && z.avail_in == 0;
  out.resize(z.total_out);
  inflateEnd(&z);
  return whole ? out : std::string("<not one whole stream>");
}

struct Piece {
  std::size_t begin;  // where the dictionary starts
  std::size_t dictionary_size;
  std::size_t end;
  bool last;
  std::string deflated;
};

// `text` cut into blocks of `block` bytes (the last one shorter, possibly
// empty), each deflated at `level` after the 32 KiB before it.
std::vector<Piece> deflate_in_blocks(const std::string& text, std::size_t block, int level) {
  BlockDeflater deflater(level);
  std::vector<Piece> pieces;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = std::min(text.size(), at + block);
    const bool last = end == text.size();
    const std::size_t dictionary = std::min(at, kDeflateDictionarySize);
    DeflatedBytes out;
    deflater.compress({std::string_view(text).substr(at - dictionary, end - at + dictionary), dictionary},
                      last, out);
    pieces.push_back({at - dictionary, dictionary, end, last, std::string(out.data.get(), out.size)});
    if (last) return pieces;
    at = end;
  }
}

PrimedBlock primed(const std::string& text, const Piece& piece) {
  return {std::string_view(text).substr(piece.begin, piece.end - piece.begin), piece.dictionary_size};
}

struct Text {
  const char* name;
  std::function<std::string()> make;
};

const Text kTexts[] = {
    {"empty", [] { return std::string(); }},
    {"shorter than libdeflate compresses", [] { return std::string("<a/>"); }},
    {"exactly one block", [] { return testing::project_text(kDeflateBlockSize).substr(0, kDeflateBlockSize); }},
    {"blocks and a few bytes", [] { return testing::project_text(3 * kDeflateBlockSize + 7).substr(0, 3 * kDeflateBlockSize + 7); }},
    {"project text", [] { return testing::project_text(5 * kDeflateBlockSize + 4321); }},
    {"random bytes (stored blocks)", [] { return testing::random_bytes(2 * kDeflateBlockSize + 99); }},
    {"one long run", [] { return std::string(3 * kDeflateBlockSize + 5, 'a'); }},
};

// Every level the product may compress at, block sizes from the dictionary's
// to the product's: the blocks pass their check and join into one stream
// that inflates to the text.
TEST(BlockDeflater, BlocksPassTheirCheckAndJoinIntoOneStream) {
  auto check = make_deflated_block_check();
  for (const int level : {6, 7}) {
    for (const Text& kind : kTexts) {
      const std::string text = kind.make();
      for (const std::size_t block : {kDeflateDictionarySize, std::size_t{100'000}, kDeflateBlockSize}) {
        SCOPED_TRACE(::testing::Message() << kind.name << ", level " << level << ", blocks of " << block);
        std::string stream;
        for (const Piece& piece : deflate_in_blocks(text, block, level)) {
          EXPECT_TRUE(check->restores(primed(text, piece), piece.deflated, piece.last))
              << "block at " << piece.begin + piece.dictionary_size;
          stream += piece.deflated;
        }
        EXPECT_EQ(raw_inflate(stream, text.size()), text);
      }
    }
  }
}

TEST(BlockDeflater, TheDictionaryPrimesTheBlock) {
  // The second block repeats the first one's tail: primed, it is a few matches.
  const std::string tail = testing::random_bytes(20'000);
  const std::string text = std::string(kDeflateBlockSize - tail.size(), 'x') + tail + tail;
  const std::vector<Piece> pieces = deflate_in_blocks(text, kDeflateBlockSize, 6);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_LT(pieces[1].deflated.size(), 1000u);
}

// Blocks that are not what their text deflates to: each one refused.
struct Damage {
  const char* name;
  bool checked_as_last;
  std::function<std::string(const std::string& deflated, const Piece& piece, const Piece& next)> make;
};

TEST(DeflatedBlockCheck, RefusesEveryDamagedBlock) {
  const std::string text = testing::project_text(3 * kDeflateBlockSize);
  const std::vector<Piece> pieces = deflate_in_blocks(text, kDeflateBlockSize, 6);
  ASSERT_GE(pieces.size(), 3u);
  const Damage damages[] = {
      {"one bit flipped", false, [](std::string d, auto&, auto&) { d[d.size() / 2] ^= 0x04; return d; }},
      {"its last byte gone", false, [](std::string d, auto&, auto&) { d.pop_back(); return d; }},
      {"its end marker gone", false, [](std::string d, auto&, auto&) { d.resize(d.size() - 5); return d; }},
      {"a byte more", false, [](std::string d, auto&, auto&) { return d + '\0'; }},
      {"the next block's bytes", false, [](const std::string&, auto&, const Piece& next) { return next.deflated; }},
      {"nothing", false, [](const std::string&, auto&, auto&) { return std::string(); }},
      {"not the last block, checked as the last", true, [](std::string d, auto&, auto&) { return d; }},
  };
  auto check = make_deflated_block_check();
  const Piece& piece = pieces[1];
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    const std::string deflated = damage.make(piece.deflated, piece, pieces[2]);
    EXPECT_FALSE(check->restores(primed(text, piece), deflated, damage.checked_as_last));
  }
  // The last block checked as one that the stream goes on after.
  EXPECT_FALSE(check->restores(primed(text, pieces.back()), pieces.back().deflated, false));
  // The block without the dictionary it was deflated after.
  const PrimedBlock unprimed{std::string_view(text).substr(piece.begin + piece.dictionary_size,
                                                           piece.end - piece.begin - piece.dictionary_size),
                             0};
  EXPECT_FALSE(check->restores(unprimed, piece.deflated, false));
  // And the undamaged block still passes after all of these.
  EXPECT_TRUE(check->restores(primed(text, piece), piece.deflated, false));
}

}  // namespace
}  // namespace vtproj
