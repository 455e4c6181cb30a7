// The member header and trailer read from bytes alone, as a build with its
// own inflater uses them: where the body starts, and what the trailer holds.
#include "vtproj/gzip/gzip_format.h"

#include <gtest/gtest.h>

#include "vtproj/gzip/gzip_test_data.h"

namespace vtproj {
namespace {

using testing::GzipHeaderFields;
using testing::gzip_member;

const auto* bytes_of(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// The first set of fields gives the bare 10-byte header, the second sets every optional field, so
// both the shortest path and the longest go through the parser.
TEST(GzipHeaderParser, StopsRightWhereTheBodyStarts) {
  const std::string body = testing::raw_deflate("<Project/>");
  for (const auto& fields : {GzipHeaderFields(), GzipHeaderFields()
                                                     .with_extra("ex")
                                                     .with_name("n.xml")
                                                     .with_comment("c")
                                                     .with_header_crc()}) {
    const std::string member = gzip_member("<Project/>", fields);
    GzipHeaderParser whole;
    const std::size_t used = whole.feed(bytes_of(member), member.size());
    EXPECT_EQ(whole.status(), GzipHeaderParser::Status::Done);
    // `used` must be exact. One byte too few would put a header byte in front of the body, one too
    // many would cut the body's first byte, and either makes this comparison fail.
    EXPECT_EQ(member.substr(used, body.size()), body);

    // The same, one byte at a time.
    GzipHeaderParser bytewise;
    std::size_t at = 0;
    while (bytewise.status() == GzipHeaderParser::Status::NeedMore) {
      // The loop leaves on Done or on Failed alike, so the check of `at` against the whole-buffer
      // count is what shows that the header ended at the same byte.
      at += bytewise.feed(bytes_of(member) + at, 1);
    }
    EXPECT_EQ(at, used);
  }
}

TEST(GzipHeaderParser, InputEndingInsideTheHeaderIsUnexpectedEnd) {
  const std::string member = gzip_member("", GzipHeaderFields().with_name("name"));
  GzipHeaderParser parser;
  // Twelve bytes are the 10 fixed ones plus "na" of the name, so the input stops before the name's
  // zero byte. Only end_of_input() can turn that wait for more into a failure.
  parser.feed(bytes_of(member), 12);
  parser.end_of_input();
  EXPECT_EQ(parser.status(), GzipHeaderParser::Status::Failed);
  EXPECT_EQ(parser.error(), kGzipUnexpectedEof);
}

TEST(GzipTrailer, MatchesCrcAndLengthModulo4GiB) {
  std::string trailer;
  testing::append_le32(trailer, 0xdeadbeef);
  testing::append_le32(trailer, 5);
  EXPECT_TRUE(gzip_trailer_matches(bytes_of(trailer), 0xdeadbeef, 5));
  // The trailer keeps the low 32 bits of the length: 2^32 + 5 leaves 5, the value stored above.
  EXPECT_TRUE(gzip_trailer_matches(bytes_of(trailer), 0xdeadbeef, (std::uint64_t{1} << 32) + 5));
  // One bit off in the CRC, or one byte off in the length, is enough for a mismatch.
  EXPECT_FALSE(gzip_trailer_matches(bytes_of(trailer), 0xdeadbeee, 5));
  EXPECT_FALSE(gzip_trailer_matches(bytes_of(trailer), 0xdeadbeef, 6));
}

}  // namespace
}  // namespace vtproj
