// Inputs read in several members, read twice, or that cannot be read twice.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "vtproj/core/conversion.h"
#include "support/address_sanitizer.h"
#include "support/cli_runner.h"
#include "support/pipe_writer.h"
#include "vtproj/conversion_fixture.h"
#include "vtproj/xml/xml_version.h"

namespace vtproj {
namespace {

using testing::CliCall;
using testing::CliRun;
using testing::blocked_in_poll;
using testing::ConversionTest;
using testing::PipeWriter;
using testing::run_cli;
using testing::gunzip;
using testing::gzip_member;
using testing::kAddressSanitizer;

// More text before the project tag than is held back, so the copy needs a
// second reading of the text.
std::string late_project(char filler = '-') {
  return "<!--" + std::string(9'000'000, filler) + "-->" +
         "<Project Version=\"44\"><a Version=\"44\"/></Project>";
}

// A member whose compressed size depends only on the text's length.
std::string stored_member(const std::string& text) {
  std::string out = gzip_member("");
  out.resize(10);
  out += testing::raw_deflate(text, 0);
  testing::append_le32(out, testing::crc_of(text));
  testing::append_le32(out, static_cast<std::uint32_t>(text.size()));
  return out;
}

TEST_F(ConversionTest, EveryMemberIsPartOfTheCopy) {
  const std::string head = "<Project Version=\"44\">" + std::string(300'000, ' ');
  const std::string tail = "<a Version=\"44\"/></Project>";
  write("x.vtproj", gzip_member(head) + gzip_member(tail) + "trailing bytes, not a member");
  ASSERT_EQ(convert("x.vtproj").status, ProcessStatus::Fixed);
  EXPECT_EQ(gunzip(read("x_fixed.vtproj")), replace_version_in_xml(head + tail));

  // The marker in a later member blocks the conversion.
  write("m.vtproj", gzip_member(head) + gzip_member("KQ.ORVT KQMask2" + tail));
  EXPECT_EQ(convert("m.vtproj").message, errors().contains_mask2);
}

// The file is changed after its first reading, before the second.
struct Change {
  const char* name;
  std::function<void(const ConversionTest&, const std::string& path)> apply;
};

class ChangedBetweenReadings : public ConversionTest,
                               public ::testing::WithParamInterface<Change> {};

TEST_P(ChangedBetweenReadings, NothingIsPublished) {
  write("x.vtproj", stored_member(late_project()));
  ConvertOptions options;
  options.hooks.between_passes = [&] { GetParam().apply(*this, path("x.vtproj")); };
  EXPECT_EQ(convert("x.vtproj", options).message, failed_decompress(kInputChangedDescription));
  EXPECT_EQ(entries(), std::set<std::string>{"x.vtproj"});
}

// Rewrites the file in place with `bytes`, then puts its times back.
void rewrite_keeping_times(const std::string& path, const std::string& bytes) {
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChangedBetweenReadings,
    ::testing::Values(
        Change{"marker_added",
               [](auto& t, auto&) {
                 t.write("x.vtproj", gzip_member(late_project() + "KQ.ORVT KQMask2"));
               }},
        // Same size and times: only the text itself shows the change.
        Change{"same_size_and_time",
               [](auto&, auto& path) { rewrite_keeping_times(path, stored_member(late_project('+'))); }},
        Change{"same_text_touched",
               [](auto&, auto& path) {
                 const struct timespec times[2] = {{1, 0}, {1, 0}};
                 ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
               }}),
    [](const auto& info) { return std::string(info.param.name); });

// A named pipe cannot be read twice: its text past what is held back is kept
// in a temporary file that leaves nothing behind.
TEST_F(ConversionTest, PipeWithLateVersionGivesTheCompleteCopy) {
  ASSERT_EQ(::mkfifo(path("p.vtproj").c_str(), 0600), 0);
  const std::string text = late_project();
  const std::string member = gzip_member(text);
  PipeWriter writer(path("p.vtproj"));
  writer.write({member});
  const ProcessResult result = convert("p.vtproj");
  EXPECT_EQ(writer.finish(), "");
  ASSERT_EQ(result.status, ProcessStatus::Fixed) << result.message;
  EXPECT_EQ(gunzip(read("p_fixed.vtproj")), replace_version_in_xml(text));
  EXPECT_EQ(entries(), (std::set<std::string>{"p.vtproj", "p_fixed.vtproj"}));
}

// A pipe's writer may come after its reader has started: the reader waits
// for it instead of taking the empty pipe for the end of the text. The
// writer opens its end only once the conversion is seen waiting.
TEST_F(ConversionTest, PipeWhoseWriterComesLateGivesTheCompleteCopy) {
  ASSERT_EQ(::mkfifo(path("p.vtproj").c_str(), 0600), 0);
  const std::string text = late_project();
  const std::string member = gzip_member(text);
  std::optional<PipeWriter> writer;
  std::atomic<bool> converted = false;
  std::thread late;
  ConvertOptions options;
  options.pipe_writer_wait = std::chrono::seconds(30);
  options.on_waiting_for_writer = [&, reader = ::gettid()] {
    late = std::thread([&, reader] {
      while (!converted && !blocked_in_poll(reader)) std::this_thread::yield();
      writer.emplace(path("p.vtproj"));
      writer->write({member});
    });
  };
  const ProcessResult result = convert("p.vtproj", options);
  converted = true;
  ASSERT_TRUE(late.joinable());
  late.join();
  EXPECT_EQ(writer->finish(), "");
  ASSERT_EQ(result.status, ProcessStatus::Fixed) << result.message;
  EXPECT_EQ(gunzip(read("p_fixed.vtproj")), replace_version_in_xml(text));
}

// The window's bounded wait: a pipe nobody opens fails the file with the
// reason, while a writer that is there but has not written yet is waited for.
TEST_F(ConversionTest, PipeWaitEndsOnlyWhenNoWriterCame) {
  ASSERT_EQ(::mkfifo(path("nobody.vtproj").c_str(), 0600), 0);
  ConvertOptions options;
  options.pipe_writer_wait = std::chrono::milliseconds(300);
  const ProcessResult nobody = convert("nobody.vtproj", options);
  EXPECT_EQ(nobody.status, ProcessStatus::Error);
  EXPECT_EQ(nobody.message, errors().failed_open_file + ": " +
                                "no program opened the named pipe for writing within 300 ms");

  // A writer connects as soon as the reader is there, and writes only well
  // after the wait would have ended. (The project is far smaller than a
  // pipe's buffer: writing it never waits.)
  ASSERT_EQ(::mkfifo(path("quiet.vtproj").c_str(), 0600), 0);
  const std::string member = gzip_member("<Project Version=\"44\"></Project>");
  options.pipe_writer_wait = std::chrono::milliseconds(50);
  std::thread late;
  options.on_waiting_for_writer = [&] {
    const int fd = ::open(path("quiet.vtproj").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    late = std::thread([&, fd] {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      EXPECT_EQ(::write(fd, member.data(), member.size()), static_cast<ssize_t>(member.size()));
      ::close(fd);
    });
  };
  const ProcessResult quiet = convert("quiet.vtproj", options);
  ASSERT_TRUE(late.joinable());
  late.join();
  EXPECT_EQ(quiet.status, ProcessStatus::Fixed) << quiet.message;
  EXPECT_EQ(entries(), (std::set<std::string>{"nobody.vtproj", "quiet.vtproj", "quiet_fixed.vtproj"}));
}

// Memory stays flat for a pipe whose version comes after far more text than
// the process may hold: the command line runs under an address-space limit.
TEST_F(ConversionTest, PipeWithLateVersionConvertsUnderAMemoryLimit) {
  // Under the limit a sanitized program cannot start.
  if (kAddressSanitizer) GTEST_SKIP() << "address-space limits do not apply under AddressSanitizer";
  constexpr std::size_t kChunk = 1 << 20;
  constexpr int kChunks = 384;  // text well past the limit below
  const std::string head = gzip_member("<!--");
  const std::string filler = gzip_member(std::string(kChunk, '-'));
  const std::string tail = "--><Project Version=\"44\"></Project>";
  const std::string tail_member = gzip_member(tail);
  ASSERT_EQ(::mkfifo(path("p.vtproj").c_str(), 0600), 0);
  std::vector<std::string_view> pieces{head};
  pieces.insert(pieces.end(), kChunks, filler);
  pieces.push_back(tail_member);
  PipeWriter writer(path("p.vtproj"));
  writer.write(pieces);
  CliCall call;
  call.program = "/usr/bin/prlimit";
  call.arguments = {"--as=" + std::to_string(256 << 20), "--", VTPROJ_CLI_PATH, "--json",
                    "--threads", "1", path("p.vtproj")};
  const CliRun run = run_cli(call);
  EXPECT_EQ(writer.finish(), "");
  EXPECT_EQ(run.exit_status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("\"status\":\"fixed\""), std::string::npos) << run.out;
  const std::string copy = gunzip(read("p_fixed.vtproj"));
  EXPECT_EQ(copy.size(), 4 + kChunk * kChunks + tail.size());
  EXPECT_TRUE(copy.ends_with("--><Project Version=\"43\"></Project>"));
}

}  // namespace
}  // namespace vtproj
