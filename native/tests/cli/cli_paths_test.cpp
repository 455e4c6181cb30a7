// Which files vtproj-downgrade takes: folders with and without -r, and
// --files-from lists.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/cli_fixture.h"

namespace vtproj {
namespace {

using testing::CliRun;
using testing::CommandLineTest;

// The "path" of each JSON line, in order.
std::vector<std::string> record_paths(const std::string& json_lines) {
  // Parsing throws on a line that is not JSON or has no string path, so stray text on standard
  // output fails the test too.
  std::vector<std::string> paths;
  std::istringstream lines(json_lines);
  for (std::string line; std::getline(lines, line);) {
    paths.push_back(nlohmann::json::parse(line)["path"].get<std::string>());
  }
  return paths;
}

// A tree in which each entry tests one rule of the walk. With -r, five files are taken: C,
// a/deeper/w, a/z, b and filelink. The finished copy, the text file, the upper-case extension, the
// bare ".vtproj", the folder link and the dangling link are passed over.
class FolderTest : public CommandLineTest {
 protected:
  // tree/
  //   C.vtproj  a/ (z.vtproj y_fixed.vtproj notes.txt deeper/w.vtproj)
  //   b.vtproj  b.VTPROJ  .vtproj  filelink.vtproj -> ../outside.vtproj
  //   link -> a (a folder: not followed)  dangling.vtproj -> nowhere
  void SetUp() override {
    CommandLineTest::SetUp();
    namespace fs = std::filesystem;
    fs::create_directories(dir_ / "tree" / "a" / "deeper");
    write_old("tree/C.vtproj");
    write_old("tree/a/z.vtproj");
    write_new("tree/a/y_fixed.vtproj");
    write("tree/a/notes.txt", "notes");
    write_old("tree/a/deeper/w.vtproj");
    // Of the version 44 files in the tree only this one should be taken; the others carry that
    // version so that taking one by mistake would raise the converted count above 1.
    write_new("tree/b.vtproj");
    write_new("tree/b.VTPROJ");
    write_new("tree/.vtproj");
    write_old("outside.vtproj");
    // A relative target is resolved from the link's own folder, so this reaches outside.vtproj
    // beside tree, not above the scratch folder.
    fs::create_symlink("../outside.vtproj", dir_ / "tree" / "filelink.vtproj");
    fs::create_symlink("a", dir_ / "tree" / "link");
    fs::create_symlink("nowhere", dir_ / "tree" / "dangling.vtproj");
  }
};

TEST_F(FolderTest, RecursionTakesProjectsInSortedOrderSkippingCopiesAndFolderLinks) {
  for (const std::string root : {"tree", "tree/"}) {
    // The first round leaves this copy behind; with it in place the second round would report
    // b.vtproj as a failure. In the first round there is nothing to remove, which is no error.
    std::filesystem::remove(path("tree/b_fixed.vtproj"));
    const CliRun result = run({"--json", "-r", root});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    // Both spellings of the root must give paths with a single slash: "tree" and "tree/" each lead
    // to "tree/C.vtproj".
    const std::string base = root.back() == '/' ? root : root + "/";
    // The order is by byte value, so the capital C (0x43) comes before a (0x61), and a folder's
    // files appear at the folder's place among its neighbours.
    EXPECT_EQ(record_paths(result.out),
              (std::vector<std::string>{base + "C.vtproj", base + "a/deeper/w.vtproj",
                                        base + "a/z.vtproj", base + "b.vtproj",
                                        base + "filelink.vtproj"}));
    // b.vtproj is the one converted; C, w, z and the file behind filelink are version 43, which
    // makes the four already openable.
    EXPECT_EQ(result.err, "5 files: 1 converted, 4 already openable, 0 failed\n");
    EXPECT_TRUE(std::filesystem::exists(path("tree/b_fixed.vtproj")));
  }
  // The copy just written is skipped on the next run, the original reported.
  const CliRun again = run({"-r", "--quiet", "tree"});
  // The existing copy makes b.vtproj a failure, hence status 1. With --quiet the error line is all
  // of standard error: the summary line is absent.
  EXPECT_EQ(again.exit_status, 1);
  EXPECT_EQ(again.err, "vtproj-downgrade: tree/b.vtproj: " + errors().output_exists + ": " +
                           "tree/b_fixed.vtproj. " + errors().output_exists_hint + "\n");
}

TEST_F(FolderTest, FolderWithoutRecursionIsRefusedAndTheOthersStillConvert) {
  const CliRun result = run({"tree/a", "tree/b.vtproj", "tree/link"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.out, "tree/b.vtproj: " + fixed_message("tree/b_fixed.vtproj") + "\n");
  EXPECT_EQ(result.err,
            "vtproj-downgrade: tree/a: is a folder; use -r\n"
            "vtproj-downgrade: tree/link: is a folder; use -r\n"
            "3 files: 1 converted, 0 already openable, 2 failed\n");
  const CliRun json = run({"--json", "tree"});
  EXPECT_EQ(json.out,
            "{\"path\":\"tree\",\"status\":\"error\",\"message\":\"is a folder; use -r\","
            "\"code\":\"folder_without_recursive\"}\n");
}

// A folder link met during a walk is not followed, but one named as an argument is. The records
// keep the link's name instead of the target's, and y_fixed.vtproj is skipped here as well.
TEST_F(FolderTest, NamedLinkToAFolderIsWalked) {
  const CliRun result = run({"--json", "-r", "tree/link"});
  EXPECT_EQ(record_paths(result.out),
            (std::vector<std::string>{"tree/link/deeper/w.vtproj", "tree/link/z.vtproj"}));
}

TEST_F(FolderTest, UnreadableSubfolderIsAFailureAndTheWalkGoesOn) {
  // The name is chosen for its place in the order: after the files of a/ and before b.vtproj, so
  // that entries follow the failure.
  std::filesystem::create_directory(path("tree/apple"));
  std::filesystem::permissions(path("tree/apple"), std::filesystem::perms::none);
  testing::CliCall call;
  call.cwd = dir_;
  call.arguments = {"--json", "-r", "tree"};
  call.as_nobody = true;  // root would read the folder anyway
  const CliRun result = testing::run_cli(call);
  EXPECT_EQ(result.exit_status, 1) << result.err;
  const std::vector<std::string> paths = record_paths(result.out);
  // The five projects of the tree plus the failed folder: C, a/deeper/w and a/z fill 0 to 2, apple
  // is 3, b is 4 and filelink is 5.
  ASSERT_EQ(paths.size(), 6u) << result.out;
  EXPECT_EQ(paths[3], "tree/apple");
  EXPECT_NE(result.out.find("Permission denied (os error 13)"), std::string::npos);
  EXPECT_EQ(paths[5], "tree/filelink.vtproj");
}

// A folder that can be listed but not entered, or not even listed, is
// reported entry by entry: nothing in it is skipped in silence.
TEST_F(FolderTest, FolderThatCannotBeEnteredFailsEachEntryThatMatters) {
  namespace fs = std::filesystem;
  struct Case {
    fs::perms mode;
    // Decides which permission bits apply to the unprivileged user: the owner's when true, those
    // for others when false.
    bool owned_by_the_user;
    std::vector<std::string> failed;  // in order; every one "Permission denied"
  };
  using P = fs::perms;
  // On a folder, read permission lets its names be listed and execute permission lets them be
  // looked up; the cases take one away at a time, then both.
  const std::vector<Case> cases = {
      // Listed, not entered: the project file and the subfolder fail, the
      // text file is not a project and needs no lookup.
      {P::owner_read | P::owner_write | P::group_read | P::others_read, false,
       {"box/shut/inner", "box/shut/x.vtproj"}},
      {P::owner_read | P::owner_write | P::group_read | P::others_read, true,
       {"box/shut/inner", "box/shut/x.vtproj"}},
      // Entered, not listed: the folder itself fails.
      {P::owner_write | P::owner_exec | P::group_exec | P::others_exec, false, {"box/shut"}},
      {P::owner_write | P::owner_exec | P::group_exec | P::others_exec, true,
       {"box/shut"}},
      {P::none, true, {"box/shut"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << std::oct << static_cast<int>(c.mode)
                                      << (c.owned_by_the_user ? ", own folder" : ", other's folder"));
    // Built afresh for each case, because the last one changed the folder's mode and perhaps its
    // owner.
    fs::remove_all(path("box"));
    fs::create_directories(path("box/shut/inner"));
    write_old("box/a.vtproj");
    write_new("box/shut/x.vtproj");
    write("box/shut/notes.txt", "notes");
    write_new("box/shut/inner/y.vtproj");
    if (c.owned_by_the_user) {
      // The test's unprivileged user, as run_cli's as_nobody uses.
      ASSERT_EQ(::chown(path("box/shut").c_str(), 65534, 65534), 0);
    }
    // Comes after the folder is filled and handed over, so the mode under test is the one the
    // program meets.
    fs::permissions(path("box/shut"), c.mode);
    testing::CliCall call;
    call.cwd = dir_;
    call.arguments = {"--json", "-r", "box"};
    call.as_nobody = true;  // root would enter the folder anyway
    const CliRun result = testing::run_cli(call);
    // Opened again before the checks, so that the next case's remove_all does not meet a closed
    // folder.
    fs::permissions(path("box/shut"), P::owner_all);
    EXPECT_EQ(result.exit_status, 1) << result.err;
    std::vector<std::string> failed;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
      const auto record = nlohmann::json::parse(line);
      // Passes over the record of box/a.vtproj, which is outside the shut folder and must succeed
      // in every case.
      if (record["status"] != "error") continue;
      failed.push_back(record["path"].get<std::string>());
      EXPECT_EQ(record["message"], "Permission denied (os error 13)");
    }
    EXPECT_EQ(failed, c.failed);
    // The extra file is box/a.vtproj. With two failures the line reads "3 files: 0 converted, 1
    // already openable, 2 failed"; a shut folder that fails as a whole counts as one file.
    EXPECT_EQ(result.err, std::to_string(c.failed.size() + 1) + " files: 0 converted, " +
                              "1 already openable, " + std::to_string(c.failed.size()) +
                              " failed\n");
  }
}

// Deep in a tree, where the walk lets go of the folders above it, a folder
// that may be listed but not entered has no way back through its "..": the
// walk keeps its parent open instead, and the parent's later entries convert.
TEST_F(CommandLineTest, DeepFolderThatCannotBeEnteredLeavesItsParentWalkable) {
  namespace fs = std::filesystem;
  std::string deep = "box";
  for (int level = 0; level < 30; ++level) deep += "/d";
  fs::create_directories(dir_ / deep / "shut");
  write_new(deep + "/shut/x.vtproj");
  write_new(deep + "/z.vtproj");
  fs::permissions(dir_ / deep, fs::perms::all);  // nobody writes the copy there
  fs::permissions(dir_ / deep / "shut", fs::perms::owner_read | fs::perms::group_read |
                                            fs::perms::others_read);
  testing::CliCall call;
  call.cwd = dir_;
  call.arguments = {"--json", "-r", "box"};
  call.as_nobody = true;  // root would enter the folder anyway
  const CliRun result = testing::run_cli(call);
  fs::permissions(dir_ / deep / "shut", fs::perms::owner_all);
  EXPECT_EQ(result.exit_status, 1) << result.err;
  std::vector<std::string> outcomes;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    const auto record = nlohmann::json::parse(line);
    outcomes.push_back(record["path"].get<std::string>() + ": " +
                       record["status"].get<std::string>());
  }
  EXPECT_EQ(outcomes, (std::vector<std::string>{deep + "/shut/x.vtproj: error",
                                                deep + "/z.vtproj: fixed"}));
}

TEST_F(CommandLineTest, FilesFromListsOfEverySeparatorAndSource) {
  write_old("a.vtproj");
  write_old("b c.vtproj");
  write_old("two\nlines.vtproj");
  write("lines.txt", "a.vtproj\n\nb c.vtproj\n");
  // The length is given because a plain literal would end at its first NUL: 16 bytes and a NUL,
  // then 8 bytes and a NUL, make 26.
  write("nul.txt", std::string("two\nlines.vtproj\0a.vtproj\0", 26));
  struct Case {
    std::vector<std::string> arguments;
    std::string stdin_text;
    std::vector<std::string> paths;
  };
  // Named files come before the listed ones even when the option stands first, and a file given
  // twice is reported twice. Blank lines are skipped, a last line needs no newline, and an empty
  // list is a success without records.
  const std::vector<Case> cases = {
      {{"--files-from", "lines.txt"}, "", {"a.vtproj", "b c.vtproj"}},
      {{"--files-from=lines.txt", "b c.vtproj"}, "", {"b c.vtproj", "a.vtproj", "b c.vtproj"}},
      {{"-0", "--files-from", "nul.txt"}, "", {"two\nlines.vtproj", "a.vtproj"}},
      {{"--files-from", "-"}, "b c.vtproj\na.vtproj", {"b c.vtproj", "a.vtproj"}},
      {{"--null", "--files-from", "-"}, std::string("a.vtproj\0", 9), {"a.vtproj"}},
      {{"--files-from", "empty-list"}, "", {}},
  };
  write("empty-list", "");
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.begin(), "--json");
    const CliRun result = run(arguments, c.stdin_text);
    EXPECT_EQ(result.exit_status, 0) << c.arguments[0] << result.err;
    EXPECT_EQ(record_paths(result.out), c.paths) << c.arguments[0];
  }
}

TEST_F(CommandLineTest, UnreadableOrOverlongListIsAFailure) {
  write_old("a.vtproj");
  // The second line shows that an overlong entry is passed over whole and the reading goes on
  // after it.
  write("long.txt", std::string(100'000, 'x') + "\na.vtproj\n");
  const CliRun missing = run({"--files-from", "nolist.txt", "a.vtproj"});
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_NE(missing.err.find("vtproj-downgrade: nolist.txt: No such file or directory (os error 2)\n"),
            std::string::npos)
      << missing.err;
  // The scratch folder itself stands in as the list, so the failure is in reading a folder as a
  // file.
  const CliRun folder = run({"--files-from", "."});
  EXPECT_EQ(folder.exit_status, 1);
  EXPECT_NE(folder.err.find("Is a directory (os error 21)"), std::string::npos) << folder.err;
  const CliRun overlong = run({"--files-from", "long.txt"});
  EXPECT_EQ(overlong.exit_status, 1);
  // a.vtproj is still handled, though the overlong entry has already made the exit status 1.
  EXPECT_EQ(overlong.out, "a.vtproj: " + messages().success.already_fixed + "\n");
  EXPECT_NE(overlong.err.find("path in the list is too long"), std::string::npos);
}

}  // namespace
}  // namespace vtproj
