#include "vtproj/gzip/parallel_gzip_writer.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "vtproj/gzip/gzip_test_data.h"

namespace vtproj {
namespace {

// 65536 bytes, small enough that texts of a few hundred kilobytes already span several blocks.
constexpr std::size_t kBlock = 64 * 1024;

// `piece_size` must be above zero or the loop would not advance. Empty text skips write()
// entirely, so finish() alone has to produce a full member.
std::string compress(std::string_view text, unsigned threads, std::size_t piece_size) {
  StringSink sink;
  ParallelGzipWriter writer(sink, threads, kBlock);
  for (std::size_t pos = 0; pos < text.size(); pos += piece_size) {
    EXPECT_EQ(writer.write(text.substr(pos, piece_size)), 0);
  }
  EXPECT_EQ(writer.finish(), 0);
  return sink.bytes;
}

// Sizes around the block boundaries, where blocks and dictionaries meet.
class ParallelGzipWriterSizes : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ParallelGzipWriterSizes, RoundTripsAndStartsWithTheFixedHeader) {
  // project_text overshoots the size it is asked for, and the cut puts the end exactly on, before
  // or after a block boundary.
  const std::string text = testing::project_text(GetParam()).substr(0, GetParam());
  const std::string bytes = compress(text, 2, 10000);
  // The 10-byte header and the 8-byte trailer are present even for empty text.
  ASSERT_GE(bytes.size(), 18u);
  EXPECT_EQ(bytes.substr(0, 10), std::string("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10));
  EXPECT_EQ(testing::gunzip(bytes), text);
}

INSTANTIATE_TEST_SUITE_P(Table, ParallelGzipWriterSizes,
                         ::testing::Values(0, 1, kBlock - 1, kBlock, kBlock + 1, 5 * kBlock + 17));

// The bytes may depend on the text and the block size alone. The reference comes from one thread
// and one write. The pieces are smaller than a block, exactly one block, and 196613 bytes, which
// covers three blocks and runs into a fourth.
TEST(ParallelGzipWriter, SameBytesWhateverTheThreadsAndPieces) {
  const std::string text = testing::project_text(9 * kBlock + 123);
  const std::string reference = compress(text, 1, text.size());
  for (unsigned threads : {1u, 2u, 4u}) {
    for (std::size_t piece : {std::size_t{1000}, kBlock, std::size_t{3 * kBlock + 5}}) {
      EXPECT_EQ(compress(text, threads, piece), reference) << threads << " threads, pieces of " << piece;
    }
  }
}

TEST(ParallelGzipWriter, CompressesLikeOneStreamAtLevelSix) {
  const std::string text = testing::project_text(20 * kBlock);
  const std::size_t parallel = compress(text, 2, kBlock).size();
  // raw_deflate yields only the body, so 18 bytes stand in for header and trailer. Splitting into
  // blocks may cost less than 2 percent over that.
  const std::size_t single = testing::raw_deflate(text).size() + 18;
  EXPECT_LT(parallel, single * 1.02);
}

// Fails every write after the first `allowed` bytes.
class LimitedSink : public ByteSink {
 public:
  explicit LimitedSink(std::size_t allowed) : allowed_(allowed) {}
  int write_all(const char* data, std::size_t size) override {
    // A write that would pass the limit is refused whole and not counted, so a smaller one could
    // still fit afterwards.
    if (written_ + size > allowed_) return ENOSPC;
    written_ += size;
    (void)data;
    return 0;
  }

 private:
  std::size_t allowed_;
  std::size_t written_ = 0;
};

struct FailureCase {
  const char* name;
  std::size_t text_size;
  std::size_t allowed_bytes;
  ParallelGzipWriter::Phase phase;
};

class ParallelGzipWriterFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ParallelGzipWriterFailures, ReportTheirPhaseAndErrno) {
  const std::string text = testing::project_text(GetParam().text_size);
  LimitedSink sink(GetParam().allowed_bytes);
  ParallelGzipWriter writer(sink, 2, kBlock);
  // The result is left unchecked here, since the test asks only that finish() and later calls
  // report the error.
  writer.write(text);
  EXPECT_EQ(writer.finish(), ENOSPC);
  // The failure sticks: later calls report it again and write nothing.
  EXPECT_EQ(writer.write("more text"), ENOSPC);
  ASSERT_TRUE(writer.failure().has_value());
  EXPECT_EQ(writer.failure()->phase, GetParam().phase);
  EXPECT_EQ(writer.failure()->error_number, ENOSPC);
}

// Four bytes cannot hold the 10-byte header. 20000 run out long before eight compressed blocks are
// written. Twelve let the header through and leave 2 bytes, too few for the only block of a
// 1000-byte text, which is also the last and so counts as Finalize.
INSTANTIATE_TEST_SUITE_P(
    Table, ParallelGzipWriterFailures,
    ::testing::Values(FailureCase{"header", 1000, 4, ParallelGzipWriter::Phase::Write},
                      FailureCase{"middle_block", 8 * kBlock, 20000, ParallelGzipWriter::Phase::Write},
                      FailureCase{"last_block", 1000, 12, ParallelGzipWriter::Phase::Finalize}),
    [](const auto& info) { return std::string(info.param.name); });

// A block damaged after it was deflated fails its check: nothing of it or
// after it is written, and the failure says so.
TEST(ParallelGzipWriter, ADamagedBlockEndsTheStreamBeforeIt) {
  const std::string text = testing::project_text(6 * kBlock);
  const std::string whole = compress(text, 2, kBlock);
  StringSink sink;
  ParallelGzipWriter writer(sink, 2, kBlock, ThreadPriority::Normal,
                            [](std::uint64_t index, char* deflated, std::size_t size) {
                              if (index == 2) deflated[size / 2] ^= 0x20;
                            });
  writer.write(text);
  EXPECT_EQ(writer.finish(), EIO);
  ASSERT_TRUE(writer.failure().has_value());
  EXPECT_EQ(writer.failure()->phase, ParallelGzipWriter::Phase::Check);
  // What was written is the undamaged stream's start: the header and two blocks.
  EXPECT_LT(sink.bytes.size(), whole.size() / 2);
  EXPECT_EQ(sink.bytes, whole.substr(0, sink.bytes.size()));
  EXPECT_GT(sink.bytes.size(), 10u);
}

}  // namespace
}  // namespace vtproj
