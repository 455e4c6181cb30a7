#include "vtproj/gzip/crc32.h"

#include <gtest/gtest.h>

#include <string>

#include "vtproj/gzip/gzip_test_data.h"

namespace vtproj {
namespace {

// Whichever library a build computes CRC-32s with: zlib's value of the whole
// text, however it is cut into pieces, continued or joined.
TEST(Crc32, ContinuedAndJoinedPiecesGiveTheWholeTextsCrc) {
  const std::string text = testing::random_bytes(300'000) + testing::project_text(200'000);
  const std::uint32_t whole = testing::crc_of(text);
  for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{65536},
                                text.size() - 1, text.size()}) {
    const std::string_view first = std::string_view(text).substr(0, cut);
    const std::string_view second = std::string_view(text).substr(cut);
    const std::uint32_t head = crc32_update(0, first.data(), first.size());
    EXPECT_EQ(crc32_update(head, second.data(), second.size()), whole) << cut;
    EXPECT_EQ(crc32_join(head, crc32_update(0, second.data(), second.size()), second.size()), whole) << cut;
  }
  EXPECT_EQ(crc32_update(0, "", 0), 0u);
}

}  // namespace
}  // namespace vtproj
