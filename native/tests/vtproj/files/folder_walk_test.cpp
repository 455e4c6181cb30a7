// Walking folders for -r: a folder swapped for something else between the
// listing of its parent and the walk entering it.
#include "vtproj/files/folder_walk.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "support/address_sanitizer.h"
#include "support/deep_tree.h"
#include "vtproj/conversion_fixture.h"

namespace vtproj {
namespace {

namespace fs = std::filesystem;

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

  // Walks root/, calling `swap` right before the walk enters root/b (or
  // the folder `at`).
  Walked walk(const std::function<void()>& swap, const std::string& at = "root/b") const {
    Walked walked;
    const std::string root = path("root");
    walk_folder(
        root,
        [&](const std::string& file, int, const std::string&) {
          walked.files.push_back(file.substr(dir_.string().size() + 1));
          return true;
        },
        [&](const std::string& entry, const std::string& error) {
          walked.failures.emplace_back(entry.substr(dir_.string().size() + 1), error);
          return true;
        },
        [&](const std::string& folder) {
          if (folder == path(at)) swap();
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
         write("root/b/new.vtproj", "");
       },
       {"root/a/p.vtproj", "root/b/new.vtproj", "root/c.vtproj"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "root" / "b");
    fs::create_directory(dir_ / "root" / "b");
    write("root/b/q.vtproj", "");
    const Walked walked = walk([&] {
      fs::remove_all(dir_ / "root" / "b");
      c.replace(dir_ / "root" / "b");
    });
    EXPECT_EQ(walked.files, c.files);
    EXPECT_EQ(walked.failures, c.failures);
  }
}

TEST_F(FolderWalkTest, UntouchedTreeIsWalkedInOrder) {
  const Walked walked = walk([] {});
  EXPECT_EQ(walked.files,
            (std::vector<std::string>{"root/a/p.vtproj", "root/b/q.vtproj", "root/c.vtproj"}));
  EXPECT_TRUE(walked.failures.empty());
}

// A bounded walk reads no name past its budget and enters no folder below
// its depth, and says so; within its bounds it finds what the unbounded walk
// finds. The tree (SetUp): root/a/p.vtproj root/b/q.vtproj root/c.vtproj,
// plus root/b/deeper/r.vtproj here.
TEST_F(FolderWalkTest, BoundedWalkStopsAtItsBoundsAndSaysSo) {
  fs::create_directories(dir_ / "root" / "b" / "deeper");
  write("root/b/deeper/r.vtproj", "");
  struct Case {
    const char* name;
    WalkBounds bounds;
    std::vector<std::string> files;
    bool bound_reached;
  };
  // Names read: root has 3 (a, b, c.vtproj), a 1, b 2 (deeper, q.vtproj), deeper 1.
  const std::vector<Case> cases = {
      {"no bound reached", {}, {"root/a/p.vtproj", "root/b/deeper/r.vtproj", "root/b/q.vtproj", "root/c.vtproj"}, false},
      {"exactly enough names", {.max_entries = 7}, {"root/a/p.vtproj", "root/b/deeper/r.vtproj", "root/b/q.vtproj", "root/c.vtproj"}, false},
      {"one name short", {.max_entries = 6}, {"root/a/p.vtproj", "root/b/q.vtproj", "root/c.vtproj"}, true},
      {"no names at all", {.max_entries = 0}, {}, true},
      {"depth 1", {.max_depth = 1}, {"root/a/p.vtproj", "root/b/q.vtproj", "root/c.vtproj"}, true},
      {"depth 0", {.max_depth = 0}, {"root/c.vtproj"}, true},
      {"depth 2, the deepest there is", {.max_depth = 2}, {"root/a/p.vtproj", "root/b/deeper/r.vtproj", "root/b/q.vtproj", "root/c.vtproj"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> files;
    const BoundedWalk walk = walk_folder_within(
        path("root"), c.bounds,
        [&](const std::string& file, int, const std::string&) {
          files.push_back(file.substr(dir_.string().size() + 1));
          return true;
        },
        [](const std::string& entry, const std::string& error) {
          ADD_FAILURE() << entry << ": " << error;
          return true;
        });
    EXPECT_EQ(files, c.files);
    EXPECT_EQ(walk.bound_reached, c.bound_reached);
    EXPECT_FALSE(walk.stopped);
  }
}

// Deep in the tree the walk lets go of the folders above it and comes back
// through "..": a folder moved out from under the walk meanwhile is not
// returned to. Its remaining entries fail; nothing outside is walked, and the
// walk goes on in the folders it still holds.
TEST_F(FolderWalkTest, DeepFolderMovedOutFromUnderTheWalkIsNotReturnedTo) {
  std::string deep = "root/b";
  for (int level = 0; level < 40; ++level) deep += "/d";
  fs::create_directories(dir_ / deep / "moved" / "inner");
  write(deep + "/z.vtproj", "");
  write(deep + "/moved/m.vtproj", "");
  const Walked walked = walk([&] { fs::rename(dir_ / deep / "moved", dir_ / "outside" / "moved"); },
                             deep + "/moved/inner");
  // The moved folder itself is walked to its end, as one held open would be.
  EXPECT_EQ(walked.files, (std::vector<std::string>{"root/a/p.vtproj", deep + "/moved/m.vtproj",
                                                   "root/b/q.vtproj", "root/c.vtproj"}));
  EXPECT_EQ(walked.failures, (std::vector<std::pair<std::string, std::string>>{
                                 {deep, "No such file or directory (os error 2)"}}));
}

// A walk 10,000 folders deep under a stack of 256 KiB and 32 descriptors:
// no recursion per level, no descriptor held per level, and memory that
// grows with the depth, not its square.
TEST_F(FolderWalkTest, DeepTreeIsWalkedUnderSmallStackAndDescriptorLimits) {
  constexpr int kDepth = 10'000;
  fs::create_directory(dir_ / "deep");
  ASSERT_TRUE(testing::make_deep_tree(dir_ / "deep", kDepth, "d", "p.vtproj", ""));
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit stack{256 * 1024, 256 * 1024};
    const rlimit descriptors{32, 32};
    if (::setrlimit(RLIMIT_STACK, &stack) != 0 || ::setrlimit(RLIMIT_NOFILE, &descriptors) != 0) {
      ::_exit(2);
    }
    rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    long files = 0;
    long failures = 0;
    walk_folder(
        path("deep"), [&](const std::string&, int, const std::string&) { return ++files, true; },
        [&](const std::string&, const std::string&) { return ++failures, true; });
    rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    const long counts[3] = {files, failures, after.ru_maxrss - before.ru_maxrss};
    const ssize_t ignored = ::write(report[1], counts, sizeof counts);
    (void)ignored;
    ::_exit(0);
  }
  ::close(report[1]);
  long counts[3] = {-1, -1, -1};
  const ssize_t got = ::read(report[0], counts, sizeof counts);
  ::close(report[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  testing::remove_deep_tree(dir_ / "deep", "d");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the walk died: status " << status;
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof counts));
  EXPECT_EQ(counts[0], 1) << "files found";
  EXPECT_EQ(counts[1], 0) << "failures";
  // One path of 20,000 bytes and one small level per folder: a few MiB at
  // most, where a path per level would take 100 MB. (AddressSanitizer keeps
  // freed memory aside, so its peak counts every allocation ever made.)
  if (!testing::kAddressSanitizer) EXPECT_LT(counts[2], 16 * 1024) << "KiB more at the peak";
}

}  // namespace
}  // namespace vtproj
