// The converted copy itself, and faults that show up only deep in a file.
#include <sys/stat.h>

#include <atomic>

#include "vtproj/conversion_fixture.h"
#include "vtproj/gzip/decompressed_stream.h"
#include "vtproj/gzip/parallel_gzip_writer.h"
#include "vtproj/xml/xml_version.h"

namespace vtproj {
namespace {

using testing::ConversionTest;
using testing::gunzip;
using testing::gzip_member;
using testing::project_text;

// Several compression blocks and decompression pieces.
const std::string kBigText = project_text(3'000'000);

TEST_F(ConversionTest, CopyHoldsTheRewrittenTextBehindTheFixedHeader) {
  write_project("x.vtproj", kBigText);
  const mode_t previous = ::umask(027);
  const ProcessResult result = convert("x.vtproj");
  ::umask(previous);
  ASSERT_EQ(result.status, ProcessStatus::Fixed) << result.message;
  const std::string copy = read("x_fixed.vtproj");
  EXPECT_EQ(copy.substr(0, 10), std::string("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10));
  EXPECT_EQ(gunzip(copy), replace_version_in_xml(kBigText));
  struct stat info {};
  ASSERT_EQ(::stat(path("x_fixed.vtproj").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(), (std::set<std::string>{"x.vtproj", "x_fixed.vtproj"}));
}

TEST_F(ConversionTest, SameBytesOnEveryConversionWhateverTheThreads) {
  write_project("x.vtproj", kBigText);
  std::string reference;
  for (unsigned threads : {1u, 2u, 4u, 1u}) {
    ConvertOptions options;
    options.threads = threads;
    ASSERT_EQ(convert("x.vtproj", options).status, ProcessStatus::Fixed);
    const std::string copy = read("x_fixed.vtproj");
    if (reference.empty()) reference = copy;
    EXPECT_EQ(copy, reference) << threads << " threads";
    std::filesystem::remove(path("x_fixed.vtproj"));
  }
}

// Search texts placed across every offset near the boundaries of the pieces
// that decompression and compression work in.
TEST_F(ConversionTest, RewritesAndFindsTextsSplitAcrossPieces) {
  constexpr std::size_t kPiece = DecompressedStream::kPieceSize;
  static_assert(ParallelGzipWriter::kDefaultBlockSize % kPiece == 0);
  std::string text = "<Project Version=\"44\">";
  // The k-th occurrence of Version="44" starts k - 1 bytes before the k-th
  // boundary: from starting right on it to ending right on it.
  for (std::size_t k = 1; k <= 13; ++k) {
    text.append(k * kPiece - (k - 1) - 3 - text.size(), ' ');
    text += "<a Version=\"44\"/>";
  }
  text += "</Project>";
  write_project("x.vtproj", text);
  ASSERT_EQ(convert("x.vtproj").status, ProcessStatus::Fixed);
  EXPECT_EQ(gunzip(read("x_fixed.vtproj")), replace_version_in_xml(text));

  for (std::size_t shift = 1; shift < 15; ++shift) {
    std::string marked = text;
    marked.replace(kPiece - shift, 15, "KQ.ORVT KQMask2");
    write_project("m.vtproj", marked);
    EXPECT_EQ(convert("m.vtproj").message, errors().contains_mask2) << shift;
  }
}

// Faults at the very end of a file whose copy is already being written.
struct LateFault {
  const char* name;
  std::function<std::string()> bytes;
  std::function<std::string(const ConversionTest&)> message;
};

class LateFaults : public ConversionTest, public ::testing::WithParamInterface<LateFault> {};

TEST_P(LateFaults, WinAndLeaveNoCopy) {
  write("x.vtproj", GetParam().bytes());
  EXPECT_EQ(convert("x.vtproj").message, GetParam().message(*this));
  EXPECT_EQ(entries(), std::set<std::string>{"x.vtproj"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, LateFaults,
    ::testing::Values(
        LateFault{"bad_checksum",
                  [] {
                    std::string bytes = gzip_member(kBigText);
                    bytes[bytes.size() - 6] ^= 0x40;
                    return bytes;
                  },
                  [](auto& t) { return t.failed_decompress("corrupt gzip stream does not have a matching checksum"); }},
        LateFault{"truncated",
                  [] {
                    const std::string bytes = gzip_member(kBigText);
                    return bytes.substr(0, bytes.size() - 40);
                  },
                  [](auto& t) { return t.failed_decompress("unexpected end of file"); }},
        LateFault{"not_utf8_at_the_end", [] { return gzip_member(kBigText + "\xc3"); },
                  [](auto& t) { return t.failed_decompress("stream did not contain valid UTF-8"); }},
        LateFault{"marker_at_the_end", [] { return gzip_member(kBigText + "KQ.ORVT KQMask2"); },
                  [](auto& t) { return t.errors().contains_mask2; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A deflated block damaged after it was made (a fault of the compressor, or
// of the memory under it): its check refuses it, the file fails as the
// tool's own fault, and nothing is published or left behind, whichever
// block it is and however the unpublished copy is named.
struct DamagedBlock {
  const char* name;
  std::uint64_t block;
  bool hidden_temporary_output;
  void (*damage)(char* deflated, std::size_t size);
};

class DamagedBlocks : public ConversionTest, public ::testing::WithParamInterface<DamagedBlock> {};

TEST_P(DamagedBlocks, FailTheFileAndPublishNothing) {
  // Six blocks of 512 KiB; the last one short.
  write_project("x.vtproj", kBigText);
  ConvertOptions options;
  options.threads = 2;
  options.hooks.hidden_temporary_output = GetParam().hidden_temporary_output;
  std::atomic<int> damaged = 0;
  options.hooks.tamper_with_block = [&](std::uint64_t index, char* deflated, std::size_t size) {
    if (index != GetParam().block) return;
    GetParam().damage(deflated, size);
    ++damaged;
  };
  bool publishing = false;
  options.hooks.before_publish = [&](const std::string&) { publishing = true; };
  const ProcessResult result = convert("x.vtproj", options);
  EXPECT_EQ(damaged, 1);
  EXPECT_EQ(result.status, ProcessStatus::Error);
  EXPECT_EQ(result.message, errors().internal_fault);
  EXPECT_FALSE(publishing);
  EXPECT_EQ(entries(), std::set<std::string>{"x.vtproj"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedBlocks,
    ::testing::Values(
        DamagedBlock{"first_block_one_bit", 0, false, [](char* d, std::size_t n) { d[n / 2] ^= 0x10; }},
        DamagedBlock{"middle_block_one_bit_hidden_name", 2, true,
                     [](char* d, std::size_t n) { d[n / 3] ^= 0x01; }},
        DamagedBlock{"middle_block_end_marker", 3, false, [](char* d, std::size_t n) { d[n - 1] = 0; }},
        DamagedBlock{"last_block_one_bit", 5, false, [](char* d, std::size_t n) { d[n / 2] ^= 0x80; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A version written so that the plain text replacement cannot reach it: the
// copy must still read 43, in the same quotes, and nothing else changes
// beyond what the text replacement does.
struct VersionForm {
  const char* name;
  std::string attribute;
  std::string converted;
};

class VersionForms : public ConversionTest, public ::testing::WithParamInterface<VersionForm> {};

TEST_P(VersionForms, CopyReads43) {
  const std::string tail = "><Clip Version=\"44\" MinimumVersion='44'/></Project>";
  const std::string text = "<Project " + GetParam().attribute + tail;
  write_project("x.vtproj", text);
  ASSERT_EQ(convert("x.vtproj").status, ProcessStatus::Fixed);
  const std::string copy = gunzip(read("x_fixed.vtproj"));
  EXPECT_EQ(copy, "<Project " + GetParam().converted + replace_version_in_xml(tail));
  EXPECT_EQ(std::get<std::uint32_t>(extract_version_from_xml(copy, errors())), 43u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VersionForms,
    ::testing::Values(VersionForm{"plain", "Version=\"44\"", "Version=\"43\""},
                      VersionForm{"single_quotes", "Version='44'", "Version='43'"},
                      VersionForm{"spaces", "Version = \"44\"", "Version = \"43\""},
                      VersionForm{"plus_sign", "Version=\"+44\"", "Version=\"43\""},
                      VersionForm{"leading_zero", "Id=\"1\" Version='044'", "Id=\"1\" Version='43'"},
                      VersionForm{"character_references", "Version=\"&#52;&#x34;\"", "Version=\"43\""}),
    [](const auto& info) { return std::string(info.param.name); });

// The project tag comes only after more text than is held back while the
// version is unknown, so the copy is written in a second reading.
TEST_F(ConversionTest, VersionFoundLateStillGivesTheCompleteCopy) {
  const std::string text = "<!--" + std::string(9'000'000, '-').replace(0, 2, "xx") + "-->" +
                           "<Project Version='44'><a Version=\"44\"/></Project>";
  write_project("x.vtproj", text);
  ASSERT_EQ(convert("x.vtproj").status, ProcessStatus::Fixed);
  std::string expected = replace_version_in_xml(text);
  expected.replace(expected.find("Version='44'"), 12, "Version='43'");
  EXPECT_EQ(gunzip(read("x_fixed.vtproj")), expected);
}

}  // namespace
}  // namespace vtproj
