// The file's folder, held open for the whole conversion: a folder renamed or
// swapped for a link after the call began cannot put the copy anywhere but
// beside the input that was read; the copy's path is shown as the caller's
// folder joined with its name, byte for byte.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>

#include "support/pipe_writer.h"
#include "vtproj/base/owned_fd.h"
#include "vtproj/conversion_fixture.h"
#include "vtproj/xml/xml_version.h"

namespace vtproj {
namespace {

namespace fs = std::filesystem;
using testing::ConversionTest;
using testing::gunzip;
using testing::gzip_member;
using testing::PipeWriter;

// in/p.vtproj is a named pipe; the conversion is held where it waits for the
// pipe's writer, the input open, and `swap` changes what "in" names then.
TEST_F(ConversionTest, FolderRenamedOrSwappedMidConversionKeepsTheCopyBesideItsInput) {
  const std::string text = "<Project Version=\"44\"></Project>";
  const std::string member = gzip_member(text);
  const struct {
    const char* name;
    std::function<void(const fs::path& in)> swap;
  } cases[] = {
      {"renamed, a new folder in its place",
       [](const fs::path& in) { fs::create_directory(in); }},
      {"renamed, a link to another folder in its place",
       [this](const fs::path& in) { fs::create_directory_symlink(dir_ / "elsewhere", in); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directory(dir_ / "in");
    fs::create_directory(dir_ / "elsewhere");
    ASSERT_EQ(::mkfifo(path("in/p.vtproj").c_str(), 0600), 0);
    std::optional<PipeWriter> writer;
    ConvertOptions options;
    options.on_waiting_for_writer = [&] {
      fs::rename(dir_ / "in", dir_ / "moved");
      c.swap(dir_ / "in");
      writer.emplace(path("moved/p.vtproj"));
      writer->write({member});
    };
    const ProcessResult result = convert("in/p.vtproj", options);
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->finish(), "");
    ASSERT_EQ(result.status, ProcessStatus::Fixed) << result.message;
    // Shown as the path the caller gave; written where the input was read.
    EXPECT_EQ(result.output_path, path("in/p_fixed.vtproj"));
    EXPECT_EQ(gunzip(read("moved/p_fixed.vtproj")), replace_version_in_xml(text));
    EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));
    if (!fs::is_symlink(dir_ / "in")) EXPECT_TRUE(fs::is_empty(dir_ / "in"));
    fs::remove_all(dir_ / "in");
    fs::remove_all(dir_ / "moved");
    fs::remove_all(dir_ / "elsewhere");
  }
}

// The folder as the caller shows it, whatever its bytes: the copy's path is
// that folder joined with the copy's name, exactly, and as text in the
// message with U+FFFD for what is not UTF-8.
TEST_F(ConversionTest, CopyIsShownInTheFolderAsTheCallerShowsIt) {
  write_project("p.vtproj", "<Project Version=\"44\"></Project>");
  const OwnedFd folder(::open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  const struct {
    std::string shown;
    std::string path_bytes;
    std::string path_text;
  } cases[] = {
      {"", "p_fixed.vtproj", "p_fixed.vtproj"},
      {"/", "/p_fixed.vtproj", "/p_fixed.vtproj"},
      {"a/b", "a/b/p_fixed.vtproj", "a/b/p_fixed.vtproj"},
      {"a/b/", "a/b/p_fixed.vtproj", "a/b/p_fixed.vtproj"},
      {"caf\xe9", "caf\xe9/p_fixed.vtproj", "caf\xef\xbf\xbd/p_fixed.vtproj"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    const ProcessResult result =
        convert_project(ProjectFile{folder.get(), "p.vtproj", c.shown}, messages());
    ASSERT_EQ(result.status, ProcessStatus::Fixed) << result.message;
    EXPECT_EQ(result.output_path_bytes, c.path_bytes);
    EXPECT_EQ(result.output_path, c.path_text);
    EXPECT_EQ(result.message, messages().success.fixed + ": " + c.path_text);
    fs::remove(dir_ / "p_fixed.vtproj");
  }
}

// A pipe's text past what is held back goes to a spill file; failing to
// write it (here a file size limit, as a full disk would) is a failure to
// write the copy, never a damaged input.
TEST_F(ConversionTest, SpillFileThatCannotBeWrittenIsAWriteFailure) {
  ASSERT_EQ(::mkfifo(path("late.vtproj").c_str(), 0600), 0);
  const std::string member = gzip_member("<!--" + std::string(9'000'000, '-') + "-->" +
                                         "<Project Version=\"44\"></Project>");
  const testing::ChildResult result = testing::run_in_child(
      [] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{1 << 20, 1 << 20};
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(3);
      },
      [&] {
        PipeWriter writer(path("late.vtproj"));
        writer.write({member});
        return convert("late.vtproj");
      });
  EXPECT_EQ(result.status, "error");
  EXPECT_EQ(result.message, errors().failed_write_compressed + ": File too large (os error 27)");
  EXPECT_EQ(entries(), (std::set<std::string>{"late.vtproj"}));
}

}  // namespace
}  // namespace vtproj
