/*
 * Feeds good and faulty gzip bytes to GzipReader and compares the text or the error it ends with.
 * StringSource deals the bytes out in tiny reads, read_all drives the reader until it ends or
 * fails, and two tables of inputs run through it. Each table entry is read twice, once with bytes
 * at every read and once with a stall before every read, and must give the same outcome both ways.
 * The inputs are cut, altered or joined from members built by gzip_member.
 */
#include "vtproj/gzip/gzip_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "vtproj/gzip/gzip_test_data.h"

namespace vtproj {
namespace {

using testing::GzipHeaderFields;
using testing::gzip_member;

// How a source hands out its bytes.
enum class Arrival {
  // Leaves `stalled_` alone, because the test in read() stops at its first half.
  Ready,     // every read gets bytes
  Stalling,  // every other read has none yet (-EAGAIN), as a pushed source
};

// Hands out its bytes in small reads, so every header field and the trailer
// can be split across reads; can fail with an errno after its bytes.
class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string bytes, int fail_with = 0, Arrival arrival = Arrival::Ready)
      : bytes_(std::move(bytes)), fail_with_(fail_with), arrival_(arrival) {}
  long read(char* buffer, std::size_t capacity) override {
    // `stalled_` starts false and flips on each call, so the first read already stalls, the second
    // gives bytes, the third stalls again. The end of the input and a final error arrive after a
    // stall too.
    if (arrival_ == Arrival::Stalling && (stalled_ = !stalled_)) return -EAGAIN;
    // At most 7 bytes go out at a time, so even the 10-byte fixed header and the 8-byte trailer
    // need two reads or more. With nothing left, `take` is 0 and the return value 0 marks the end
    // of the input.
    const std::size_t take = std::min({capacity, bytes_.size() - pos_, std::size_t{7}});
    // The error waits until every byte has been handed out, in place of the 0 that would mean the
    // end. Errors are returned as negated errno values.
    if (take == 0 && fail_with_ != 0) return -fail_with_;
    std::memcpy(buffer, bytes_.data() + pos_, take);
    pos_ += take;
    return static_cast<long>(take);
  }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  int fail_with_;
  Arrival arrival_;
  bool stalled_ = false;
};

// An empty `error` means the reader reached the end. After a failure `text` still holds what was
// read before it.
struct ReadOutcome {
  std::string text;
  std::string error;
};

// Reads to the end or to the first failure. A stall loops straight back to read(), which works
// because StringSource never stalls twice in a row.
ReadOutcome read_all(std::string bytes, int fail_with = 0, Arrival arrival = Arrival::Ready) {
  StringSource source(std::move(bytes), fail_with, arrival);
  GzipReader reader(source);
  ReadOutcome outcome;
  std::string piece;
  for (;;) {
    const auto status = reader.read(piece, 1000);
    // The source has bytes again at the next read.
    if (status == GzipReader::Status::NeedInput) continue;
    if (status == GzipReader::Status::Failed) {
      outcome.error = reader.error();
      break;
    }
    if (status == GzipReader::Status::End) break;
    // Past the three statuses handled above, read() must have delivered something. An empty piece
    // reported as data would let a caller loop without progress.
    EXPECT_FALSE(piece.empty());
    outcome.text += piece;
  }
  return outcome;
}

// kGood below is built from this during static initialization, which runs in order of definition
// within a file, so this has to stay above it.
const std::string kText = testing::project_text(20000);

// `from_end` counts from 1 for the last byte and must not exceed the size. In a member that ends
// with its 8-byte trailer, 8 picks the lowest CRC byte and 4 the lowest length byte.
std::string with_byte_changed(std::string bytes, std::size_t from_end, char mask) {
  bytes[bytes.size() - from_end] ^= mask;
  return bytes;
}

struct BadInput {
  const char* name;
  std::string bytes;
  std::string_view error;
};

class GzipReaderFaults : public ::testing::TestWithParam<BadInput> {};

constexpr Arrival kArrivals[] = {Arrival::Ready, Arrival::Stalling};

// The error must not depend on how the bytes arrive, so both arrivals are held to the same text.
TEST_P(GzipReaderFaults, ReportsTheFault) {
  for (const Arrival arrival : kArrivals) {
    SCOPED_TRACE(arrival == Arrival::Ready ? "ready" : "stalling");
    EXPECT_EQ(read_all(GetParam().bytes, 0, arrival).error, GetParam().error);
  }
}

// One member without optional fields: 10 header bytes, the deflated kText, 8 trailer bytes. The
// cut and altered inputs below rely on that layout.
const std::string kGood = gzip_member(kText);

// Strings with zero bytes inside are given an explicit length, since a plain literal would end at
// the first zero. The corrupt deflate body starts with 0x07, whose low three bits are the
// last-block flag and block type 3. A name of 65536 bytes is one over the limit, and the table of
// accepted inputs has the 65535 that still passes. Once both magic bytes follow a member, the rest
// counts as a member, so a cut or a wrong method there is an error and not ignorable trailing
// data.
INSTANTIATE_TEST_SUITE_P(
    Table, GzipReaderFaults,
    ::testing::Values(
        BadInput{"empty", "", kGzipUnexpectedEof},
        BadInput{"plain_xml", "<?xml version=\"1.0\"?><Project Version=\"44\"/>",
                 kGzipInvalidHeader},
        BadInput{"wrong_method", std::string("\x1f\x8b\x07\0\0\0\0\0\0\x03", 10) + "xxxx",
                 kGzipInvalidHeader},
        BadInput{"header_cut", kGood.substr(0, 6), kGzipUnexpectedEof},
        BadInput{"deflate_cut", kGood.substr(0, kGood.size() / 2), kGzipUnexpectedEof},
        BadInput{"trailer_cut", kGood.substr(0, kGood.size() - 3), kGzipUnexpectedEof},
        BadInput{"corrupt_deflate",
                 // a block type of 3 does not exist
                 std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03\x07\0\0\0\0\0\0\0\0", 19),
                 kGzipCorruptDeflate},
        BadInput{"bad_crc", with_byte_changed(kGood, 8, 0x01), kGzipChecksumMismatch},
        BadInput{"bad_length", with_byte_changed(kGood, 4, 0x01), kGzipChecksumMismatch},
        BadInput{"bad_header_crc",
                 gzip_member(kText, GzipHeaderFields().with_header_crc(true)),
                 kGzipChecksumMismatch},
        BadInput{"name_too_long",
                 gzip_member(kText, GzipHeaderFields().with_name(std::string(65536, 'n'))),
                 kGzipFieldTooLong},
        BadInput{"comment_too_long",
                 gzip_member(kText, GzipHeaderFields().with_comment(std::string(70000, 'c'))),
                 kGzipFieldTooLong},
        BadInput{"name_unterminated",
                 gzip_member("", GzipHeaderFields().with_name("x")).substr(0, 12),
                 kGzipUnexpectedEof},
        // A following member is part of the file, and so are its faults.
        BadInput{"second_member_bad_crc", kGood + with_byte_changed(kGood, 8, 0x01),
                 kGzipChecksumMismatch},
        BadInput{"second_member_cut", kGood + kGood.substr(0, kGood.size() / 2),
                 kGzipUnexpectedEof},
        BadInput{"second_member_only_magic", kGood + "\x1f\x8b", kGzipUnexpectedEof},
        BadInput{"second_member_wrong_method", kGood + std::string("\x1f\x8b\x07\0\0\0\0\0\0\x03", 10),
                 kGzipInvalidHeader}),
    [](const auto& info) { return std::string(info.param.name); });

struct GoodInput {
  const char* name;
  std::string bytes;
  // Entries whose members hold just kText leave this out. The ones with more members spell out the
  // joined text.
  std::string text = kText;
};

class GzipReaderAccepts : public ::testing::TestWithParam<GoodInput> {};

TEST_P(GzipReaderAccepts, ReturnsTheText) {
  for (const Arrival arrival : kArrivals) {
    SCOPED_TRACE(arrival == Arrival::Ready ? "ready" : "stalling");
    const ReadOutcome outcome = read_all(GetParam().bytes, 0, arrival);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.text, GetParam().text);
  }
}

// Bytes after a member are ignored unless they start with both magic bytes, so a lone 0x1f, zeros
// and plain words all end the text without an error. Members with empty text add nothing but must
// not end the reading: in the entry with four members, the "!" of the last one still has to come
// through.
INSTANTIATE_TEST_SUITE_P(
    Table, GzipReaderAccepts,
    ::testing::Values(
        GoodInput{"plain", kGood},
        GoodInput{"all_optional_fields",
                  gzip_member(kText, GzipHeaderFields()
                                           .with_extra(std::string(300, 'e'))
                                           .with_name("project.xml")
                                           .with_comment("saved by hand")
                                           .with_header_crc())},
        GoodInput{"longest_name",
                  gzip_member(kText, GzipHeaderFields().with_name(std::string(65535, 'n')))},
        GoodInput{"trailing_garbage", kGood + "garbage that is never read"},
        GoodInput{"trailing_lone_magic_byte", kGood + "\x1f"},
        GoodInput{"trailing_zeros", kGood + std::string(100, '\0')},
        // Members follow each other as one text, as `cat a.gz b.gz` makes them.
        GoodInput{"two_members", kGood + gzip_member("<tail/>"), kText + "<tail/>"},
        GoodInput{"empty_members_between",
                  gzip_member("") + kGood + gzip_member("") + gzip_member("!") + "junk",
                  kText + "!"},
        GoodInput{"member_cut_into_many", [] {
                    std::string bytes;
                    // kText has at least 20000 bytes, so this makes 21 members or more, each with
                    // its own header, CRC and length. The reader has to start afresh for every
                    // one.
                    for (std::size_t at = 0; at < kText.size(); at += 999) {
                      bytes += gzip_member(kText.substr(at, 999));
                    }
                    return bytes;
                  }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GzipReader, EmptyTextEndsWithoutData) {
  const ReadOutcome outcome = read_all(gzip_member(""));
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.text, "");
}

TEST(GzipReader, ReadErrorIsTheSystemsDescription) {
  // The first 100 bytes are a member cut short, which alone would give the unexpected-end error.
  // The failing read must win over that and be reported with its errno text and number.
  EXPECT_EQ(read_all(kGood.substr(0, 100), EIO).error, "Input/output error (os error 5)");
}

}  // namespace
}  // namespace vtproj
