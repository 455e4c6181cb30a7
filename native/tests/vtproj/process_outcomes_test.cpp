// Every outcome of converting one file, each from a small scratch folder.
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <csignal>

#include "vtproj/conversion_fixture.h"

namespace vtproj {
namespace {

using testing::ConversionTest;
using testing::gzip_member;

const std::string kVersion44 = "<?xml version=\"1.0\"?>\n<Project Version=\"44\"><Clip Version=\"44\"/></Project>\n";
const std::string kVersion43 = "<Project Version=\"43\"><Clip/></Project>";
// Blocks a conversion wherever it stands in the text, but only once the version calls for one:
// after kVersion43 it changes nothing.
const std::string kMarker = "KQ.ORVT KQMask2";

// Binding creates the socket's entry in the folder, and closing the descriptor does not remove it.
// The conversion therefore finds a path that exists but cannot be opened as a file, which the
// system reports as error 6.
void make_socket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path has to fit in sun_path with its ending zero; a longer one would be cut and the socket
  // bound under another name.
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// One row of the table. The setup and the expected message are functions of the fixture because
// the folder's path is known only once the row runs.
struct Outcome {
  const char* name;
  std::function<void(const ConversionTest&)> setup;
  std::string input;  // the path given, relative to the folder
  ProcessStatus status;
  std::function<std::string(const ConversionTest&)> message;
  std::set<std::string> written;  // new names in the folder besides the setup's
};

class ProcessOutcomes : public ConversionTest {
 protected:
  // Runs one row in its own folder by calling TearDown and SetUp by hand. The test framework has
  // already called SetUp once and will call TearDown once more after the last row, so the pairs
  // stay balanced.
  void check(const Outcome& outcome) {
    SCOPED_TRACE(outcome.name);
    const std::string sub = outcome.name;
    TearDown();
    SetUp();
    outcome.setup(*this);
    // Taken after the setup, so the row's own files do not count as written. For "output_exists"
    // both names are already here and must be all there is afterwards; for "converted" one more
    // name, My Project_fixed.vtproj, is expected.
    const auto before = entries();
    const ProcessResult result = convert(outcome.input);
    EXPECT_EQ(result.status, outcome.status);
    EXPECT_EQ(result.message, outcome.message(*this));
    EXPECT_EQ(result.output_path.has_value(), outcome.status == ProcessStatus::Fixed);
    auto expected = before;
    expected.insert(outcome.written.begin(), outcome.written.end());
    EXPECT_EQ(entries(), expected) << "the folder holds exactly the expected files";
  }
};

// Makes a message function for texts that do not depend on the folder. The string is captured by
// value because many rows pass a temporary, such as a joined message, that is gone before the row
// runs.
auto text(std::string s) {
  return [s](const ConversionTest&) { return s; };
}

// Several rows hold two faults at once to pin which one is reported: a missing notes.txt is
// reported as missing, not for its extension, and a damaged stream wins over its version. Moving a
// check in the conversion can change these answers.
TEST_F(ProcessOutcomes, FollowTheOrderOfTheChecks) {
  using S = ProcessStatus;
  const auto& e = errors();
  const std::vector<Outcome> outcomes = {
      {"missing_file", [](auto&) {}, "notes.txt", S::Error, text(e.file_not_exists), {}},
      {"missing_project", [](auto&) {}, "gone.vtproj", S::Error, text(e.file_not_exists), {}},
      {"other_extension", [](auto& t) { t.write_project("notes.txt", kVersion44); }, "notes.txt",
       S::Error, text(e.not_vtproj_file), {}},
      {"capital_extension", [](auto& t) { t.write_project("x.VTPROJ", kVersion44); }, "x.VTPROJ",
       S::Error, text(e.not_vtproj_file), {}},
      {"backup_extension", [](auto& t) { t.write_project("x.vtproj.bak", kVersion44); },
       "x.vtproj.bak", S::Error, text(e.not_vtproj_file), {}},
      {"leading_dot_only", [](auto& t) { t.write_project(".vtproj", kVersion44); }, ".vtproj",
       S::Error, text(e.not_vtproj_file), {}},
      {"socket", [](auto& t) { make_socket(t.path("s.vtproj")); }, "s.vtproj", S::Error,
       text(e.failed_open_file + ": No such device or address (os error 6)"), {}},
      {"empty_file", [](auto& t) { t.write("x.vtproj", ""); }, "x.vtproj", S::Error,
       [](auto& t) { return t.failed_decompress("unexpected end of file"); }, {}},
      {"plain_xml", [](auto& t) { t.write("x.vtproj", kVersion44); }, "x.vtproj", S::Error,
       [](auto& t) { return t.failed_decompress("invalid gzip header"); }, {}},
      {"not_utf8", [](auto& t) { t.write_project("x.vtproj", "<Project Version=\"44\">\xff</Project>"); },
       "x.vtproj", S::Error,
       [](auto& t) { return t.failed_decompress("stream did not contain valid UTF-8"); }, {}},
      {"directory", [](auto& t) { std::filesystem::create_directory(t.path("d.vtproj")); },
       "d.vtproj", S::Error,
       [](auto& t) { return t.failed_decompress("Is a directory (os error 21)"); }, {}},
      {"fault_beats_version",
       [](auto& t) {
         // Version 45 alone would be reported as unsupported. A gzip member ends with four
         // checksum bytes and four length bytes, so the eighth byte from the end is the first of
         // the checksum; flipping one bit there leaves the text readable but the checksum wrong.
         std::string bytes = gzip_member("<Project Version=\"45\"></Project>");
         bytes[bytes.size() - 8] ^= 1;
         t.write("x.vtproj", bytes);
       },
       "x.vtproj", S::Error,
       [](auto& t) { return t.failed_decompress("corrupt gzip stream does not have a matching checksum"); },
       {}},
      {"xml_fault", [](auto& t) { t.write_project("x.vtproj", "<a></b><Project Version=\"44\">"); },
       "x.vtproj", S::Error,
       text(e.xml_parsing + ": ill-formed document: expected `</a>`, but `</b>` was found"), {}},
      {"no_project", [](auto& t) { t.write_project("x.vtproj", "<Other Version=\"44\"/>"); }, "x.vtproj",
       S::Error, text(e.version_not_found), {}},
      {"newer_version", [](auto& t) { t.write_project("x.vtproj", "<Project Version=\"45\"></Project>"); },
       "x.vtproj", S::Error, text(e.unsupported_version + ". " + e.unsupported_version_hint), {}},
      {"older_version_with_copy_present",
       [](auto& t) {
         // The version decides before the output name is looked at, so the old copy does not turn
         // this into an "output exists" error.
         t.write_project("x.vtproj", kVersion43);
         t.write("x_fixed.vtproj", "old copy");
       },
       "x.vtproj", S::AlreadyFixed, text(messages().success.already_fixed), {}},
      {"older_version_with_marker", [](auto& t) { t.write_project("x.vtproj", kVersion43 + kMarker); },
       "x.vtproj", S::AlreadyFixed, text(messages().success.already_fixed), {}},
      {"marker", [](auto& t) { t.write_project("x.vtproj", kVersion44 + "<!-- " + kMarker + " -->"); },
       "x.vtproj", S::Error, text(e.contains_mask2), {}},
      {"output_exists",
       [](auto& t) {
         t.write_project("x.vtproj", kVersion44);
         t.write("x_fixed.vtproj", "first copy");
       },
       "x.vtproj", S::Error,
       [](auto& t) {
         return t.errors().output_exists + ": " + t.path("x_fixed.vtproj") + ". " +
                t.errors().output_exists_hint;
       },
       {}},
      {"dangling_link_at_output",
       [](auto& t) {
         t.write_project("x.vtproj", kVersion44);
         // A check that follows links would find nothing at this name. The link itself has to
         // count as an existing output.
         std::filesystem::create_symlink(t.path("nowhere"), t.path("x_fixed.vtproj"));
       },
       "x.vtproj", S::Error,
       [](auto& t) {
         return t.errors().output_exists + ": " + t.path("x_fixed.vtproj") + ". " +
                t.errors().output_exists_hint;
       },
       {}},
      {"converted", [](auto& t) { t.write_project("My Project.vtproj", kVersion44); },
       "My Project.vtproj", S::Fixed,
       [](auto& t) { return t.messages().success.fixed + ": " + t.path("My Project_fixed.vtproj"); },
       {"My Project_fixed.vtproj"}},
      {"converted_twice_named", [](auto& t) { t.write_project("x_fixed.vtproj", kVersion44); },
       "x_fixed.vtproj", S::Fixed,
       [](auto& t) { return t.messages().success.fixed + ": " + t.path("x_fixed_fixed.vtproj"); },
       {"x_fixed_fixed.vtproj"}},
  };
  for (const auto& outcome : outcomes) check(outcome);
}

TEST_F(ConversionTest, DanglingLinkAtOutputIsNotFollowed) {
  write_project("x.vtproj", kVersion44);
  std::filesystem::create_symlink(path("target.vtproj"), path("x_fixed.vtproj"));
  EXPECT_EQ(convert("x.vtproj").status, ProcessStatus::Error);
  // Creating the output through the link would have made this file, so its absence shows that
  // nothing was written to the link's target.
  EXPECT_FALSE(std::filesystem::exists(path("target.vtproj")));
}

TEST_F(ConversionTest, ExistingCopyIsLeftUntouched) {
  write_project("x.vtproj", kVersion44);
  ASSERT_EQ(convert("x.vtproj").status, ProcessStatus::Fixed);
  // The bytes are compared as well as the status, since a second run could report an error after
  // already having truncated or rewritten the copy.
  const std::string first = read("x_fixed.vtproj");
  EXPECT_EQ(convert("x.vtproj").status, ProcessStatus::Error);
  EXPECT_EQ(read("x_fixed.vtproj"), first);
}

TEST_F(ConversionTest, BareFileNameWritesIntoTheCurrentFolder) {
  write_project("x.vtproj", kVersion44);
  const auto previous = std::filesystem::current_path();
  // The current folder belongs to the whole process, so it is put back right after the call,
  // before the checks. The file is then looked up by its full path, which proves it landed in the
  // scratch folder, while the reported path stays as bare as the one given.
  std::filesystem::current_path(dir_);
  const ProcessResult result = process_vtproj_file("x.vtproj", messages());
  std::filesystem::current_path(previous);
  EXPECT_EQ(result.message, messages().success.fixed + ": x_fixed.vtproj");
  EXPECT_EQ(result.output_path, "x_fixed.vtproj");
  EXPECT_TRUE(std::filesystem::exists(path("x_fixed.vtproj")));
}

TEST_F(ConversionTest, OutputAppearingBeforePublishingIsNotReplaced) {
  write_project("x.vtproj", kVersion44);
  ConvertOptions options;
  options.hooks.before_publish = [this](const std::string&) { write("x_fixed.vtproj", "someone else's"); };
  const ProcessResult result = convert("x.vtproj", options);
  EXPECT_EQ(result.message, errors().output_exists + ": " + path("x_fixed.vtproj") + ". " +
                                errors().output_exists_hint);
  EXPECT_EQ(read("x_fixed.vtproj"), "someone else's");
  EXPECT_EQ(entries(), (std::set<std::string>{"x.vtproj", "x_fixed.vtproj"}));
}

TEST_F(ConversionTest, ReadOnlyFolderLeavesNothingBehind) {
  write_project("x.vtproj", kVersion44);
  ::chmod(dir_.c_str(), 0555);
  // Root may write into a folder whatever its mode, so the conversion runs in a child that first
  // gives up its privileges. The test process keeps its own.
  const auto result = testing::run_in_child(testing::drop_privileges,
                                            [this] { return convert("x.vtproj"); });
  EXPECT_EQ(result.message, errors().failed_create_output + ": Permission denied (os error 13)");
  EXPECT_EQ(entries(), std::set<std::string>{"x.vtproj"});
}

// Write failures, made real by a limit on the size of files the child writes.
struct WriteFailure {
  const char* name;
  std::size_t text_size;
  rlim_t file_size_limit;
  // A pointer to member, because the table is built before any fixture exists; the test applies it
  // to errors() to get the actual text.
  std::string ErrorMessages::*text;
};

class ConversionWriteFailures : public ConversionTest,
                                public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(ConversionWriteFailures, ReportTheStepAndRemoveTheCopy) {
  write_project("x.vtproj", testing::project_text(GetParam().text_size));
  const rlim_t limit = GetParam().file_size_limit;
  // The limit and the ignored signal apply to a whole process, so they are set in a child. By
  // default SIGXFSZ ends the process; when it is ignored, the write fails with error 27 instead,
  // which the conversion can report and clean up after.
  const auto result = testing::run_in_child(
      [limit] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
      },
      [this] { return convert("x.vtproj"); });
  EXPECT_EQ(result.message, errors().*GetParam().text + ": File too large (os error 27)");
  EXPECT_EQ(entries(), std::set<std::string>{"x.vtproj"});
}

// The two rows fail at different steps. With 4,000,000 bytes of text, the compressed data passes
// 4096 bytes while compression is still going on. With 2000 bytes and a limit of 12, the 10-byte
// gzip header fits, and the failure comes only when the remaining data is written at the end.
INSTANTIATE_TEST_SUITE_P(
    Table, ConversionWriteFailures,
    ::testing::Values(WriteFailure{"while_compressing", 4'000'000, 4096, &ErrorMessages::failed_write_compressed},
                      WriteFailure{"at_the_end", 2000, 12, &ErrorMessages::failed_finalize_compression}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vtproj
