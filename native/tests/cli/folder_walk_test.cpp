// Walking folders for -r: a folder swapped for something else between the
// listing of its parent and the walk entering it.
#include "cli/folder_walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "vtproj/conversion_fixture.h"

namespace vtproj::cli {
namespace {

namespace fs = std::filesystem;

// Builds a small tree and records what walk_folder() reports about it. The folder "outside" lies
// beside root, not under it, so a file from there can appear in the results only if the walk
// followed a link out of the tree.
class FolderWalkTest : public testing::ConversionTest {
 protected:
  // root/a/p.vtproj  root/b/q.vtproj  root/c.vtproj  outside/evil.vtproj
  void SetUp() override {
    ConversionTest::SetUp();
    fs::create_directories(dir_ / "root" / "a");
    fs::create_directories(dir_ / "root" / "b");
    fs::create_directories(dir_ / "outside");
    write("root/a/p.vtproj", "");
    write("root/b/q.vtproj", "");
    write("root/c.vtproj", "");
    write("outside/evil.vtproj", "");
  }

  struct Walked {
    std::vector<std::string> files;
    std::vector<std::pair<std::string, std::string>> failures;
  };

  // Walks root/, calling `swap` right before the walk enters root/b.
  Walked walk(const std::function<void()>& swap) const {
    Walked walked;
    const std::string root = path("root");
    walk_folder(
        root,
        [&](const std::string& file, int, const std::string&) {
          // Cuts off the test directory and the slash after it: with a directory of /tmp/t, the
          // file /tmp/t/root/c.vtproj is recorded as root/c.vtproj.
          walked.files.push_back(file.substr(dir_.string().size() + 1));
          return true;
        },
        [&](const std::string& entry, const std::string& error) {
          walked.failures.emplace_back(entry.substr(dir_.string().size() + 1), error);
          return true;
        },
        [&](const std::string& folder) {
          // The comparison is by exact text, so the walk must spell the folder as path() does.
          // Otherwise the swap would never happen and q.vtproj would turn up in the results.
          if (folder == path("root/b")) swap();
        });
    return walked;
  }
};

TEST_F(FolderWalkTest, FolderSwappedBeforeTheWalkEntersItIsNeverLeftThrough) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& b)> replace;
    std::vector<std::string> files;
    std::vector<std::pair<std::string, std::string>> failures;
  };
  // A link is refused with the same error as a plain file, wherever it points; the relative one
  // resolves from root/ and leads to the same outside folder. In every row c.vtproj is still
  // listed, so one bad folder doesn't end the walk.
  const std::vector<Case> cases = {
      {"link to a folder outside the tree",
       [this](const fs::path& b) { fs::create_directory_symlink(dir_ / "outside", b); },
       {"root/a/p.vtproj", "root/c.vtproj"},
       {{"root/b", "Not a directory (os error 20)"}}},
      {"relative link",
       [](const fs::path& b) { fs::create_directory_symlink("../outside", b); },
       {"root/a/p.vtproj", "root/c.vtproj"},
       {{"root/b", "Not a directory (os error 20)"}}},
      {"a file", [this](const fs::path&) { write("root/b", ""); },
       {"root/a/p.vtproj", "root/c.vtproj"},
       {{"root/b", "Not a directory (os error 20)"}}},
      {"nothing: gone, skipped", [](const fs::path&) {}, {"root/a/p.vtproj", "root/c.vtproj"}, {}},
      {"another folder: walked, it is inside the tree",
       [this](const fs::path& b) {
         fs::create_directory(b);
         // The new name shows that the contents were read after the swap and not remembered from
         // before it.
         write("root/b/new.vtproj", "");
       },
       {"root/a/p.vtproj", "root/b/new.vtproj", "root/c.vtproj"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous row may have left a link, a file or nothing here. remove_all deletes a link
    // itself and not its target, so the outside folder survives for the next row.
    fs::remove_all(dir_ / "root" / "b");
    fs::create_directory(dir_ / "root" / "b");
    write("root/b/q.vtproj", "");
    const Walked walked = walk([&] {
      // The old folder has to go first, since a link or file can't be created under a name still
      // in use.
      fs::remove_all(dir_ / "root" / "b");
      c.replace(dir_ / "root" / "b");
    });
    EXPECT_EQ(walked.files, c.files);
    EXPECT_EQ(walked.failures, c.failures);
  }
}

TEST_F(FolderWalkTest, UntouchedTreeIsWalkedInOrder) {
  const Walked walked = walk([] {});
  // The order counts in this comparison. The system lists a directory in no fixed order, so the
  // walk has to put the names in order itself.
  EXPECT_EQ(walked.files,
            (std::vector<std::string>{"root/a/p.vtproj", "root/b/q.vtproj", "root/c.vtproj"}));
  EXPECT_TRUE(walked.failures.empty());
}

}  // namespace
}  // namespace vtproj::cli
