// Running vtproj-downgrade again over files it has seen: --skip-existing,
// and the "code" that names each failure of a --json record whatever the
// catalogue's wording.
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "cli/cli_fixture.h"
#include "support/pipe_writer.h"
#include "support/test_messages.h"

namespace vtproj {
namespace {

using testing::CliCall;
using testing::CliRun;
using testing::CommandLineTest;

constexpr char kEarlierCopy[] = "an earlier copy";

class SkipExistingTest : public CommandLineTest {
 protected:
  // done.vtproj beside its copy; linked.vtproj beside a dangling link in its
  // copy's place; pipe.vtproj, a named pipe nobody writes, beside its copy;
  // gone.vtproj and notes.txt missing or no project, each beside a "copy";
  // new.vtproj, old.vtproj and mask.vtproj without copies.
  void SetUp() override {
    CommandLineTest::SetUp();
    write_new("done.vtproj");
    write("done_fixed.vtproj", kEarlierCopy);
    write_new("linked.vtproj");
    std::filesystem::create_symlink("nowhere", dir_ / "linked_fixed.vtproj");
    ASSERT_EQ(::mkfifo(path("pipe.vtproj").c_str(), 0600), 0);
    write("pipe_fixed.vtproj", kEarlierCopy);
    write("gone_fixed.vtproj", kEarlierCopy);
    write("notes.txt", "notes");
    write("notes_fixed.vtproj", kEarlierCopy);
    write_new("new.vtproj");
    write_old("old.vtproj");
    write_project("mask.vtproj", "<Project Version=\"44\">KQ.ORVT KQMask2</Project>");
  }
  std::string skipped_line(const std::string& input, const std::string& copy) const {
    return input + ": " + errors().output_exists + ": " + copy + "\n";
  }
};

TEST_F(SkipExistingTest, FilesWithCopiesAreSkippedAndEverythingElseAsBefore) {
  const auto& e = errors();
  const std::vector<testing::ExpectedRun> cases = {
      {{"--skip-existing", "done.vtproj"}, 0, skipped_line("done.vtproj", "done_fixed.vtproj"), ""},
      // Without the option the copy is the failure it always was.
      {{"done.vtproj"},
       1,
       "",
       "vtproj-downgrade: done.vtproj: " + e.output_exists + ": done_fixed.vtproj. " +
           e.output_exists_hint + "\n"},
      // Nothing is ever written through a link, so its name counts as taken.
      {{"--skip-existing", "linked.vtproj"}, 0, skipped_line("linked.vtproj", "linked_fixed.vtproj"),
       ""},
      // Not even opened: the pipe has no writer, and nothing waits for one.
      {{"--skip-existing", "pipe.vtproj"}, 0, skipped_line("pipe.vtproj", "pipe_fixed.vtproj"), ""},
      // A file that is not there, or no project, fails on its own account.
      {{"--skip-existing", "gone.vtproj", "notes.txt"},
       1,
       "",
       "vtproj-downgrade: gone.vtproj: " + e.file_not_exists +
           "\nvtproj-downgrade: notes.txt: " + e.not_vtproj_file +
           "\n2 files: 0 converted, 0 already openable, 0 skipped, 2 failed\n"},
      {{"--skip-existing", "done.vtproj", "new.vtproj", "old.vtproj", "mask.vtproj"},
       1,
       skipped_line("done.vtproj", "done_fixed.vtproj") + "new.vtproj: " +
           fixed_message("new_fixed.vtproj") + "\nold.vtproj: " + messages().success.already_fixed +
           "\n",
       "vtproj-downgrade: mask.vtproj: " + e.contains_mask2 +
           "\n4 files: 1 converted, 1 already openable, 1 skipped, 1 failed\n"},
      {{"--skip-existing", "-q", "done.vtproj", "old.vtproj"}, 0, "", ""},
      {{"--skip-existing", "--json", "done.vtproj"},
       0,
       "{\"path\":\"done.vtproj\",\"status\":\"skipped\",\"message\":\"" + e.output_exists +
           ": done_fixed.vtproj\",\"code\":\"output_exists\",\"output_path\":\"done_fixed.vtproj\"}\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    std::filesystem::remove(path("new_fixed.vtproj"));
    CliCall call;
    call.arguments = c.arguments;
    call.cwd = dir_;
    call.hang_guard_seconds = 20;
    const CliRun result = testing::run_cli(call);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    for (const char* copy : {"done_fixed.vtproj", "pipe_fixed.vtproj", "gone_fixed.vtproj"}) {
      EXPECT_EQ(read(copy), kEarlierCopy) << copy;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "linked_fixed.vtproj"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "nowhere"));
  }
}

// The second run over a folder converts what is new and skips the rest, and
// a script gets each copy's bytes, also when they are not UTF-8.
TEST_F(CommandLineTest, RunningAgainOverAFolderConvertsOnlyWhatIsNew) {
  std::filesystem::create_directories(dir_ / "Projects" / "d\xe9j\xe0");
  write_new("Projects/A.vtproj");
  write_old("Projects/Old.vtproj");
  write_new("Projects/d\xe9j\xe0/B.vtproj");
  const std::vector<std::string> arguments = {"--skip-existing", "-r", "Projects"};
  const CliRun first = run(arguments);
  EXPECT_EQ(first.exit_status, 0) << first.err;
  EXPECT_EQ(first.err, "3 files: 2 converted, 1 already openable, 0 skipped, 0 failed\n");
  const std::string earlier = read("Projects/A_fixed.vtproj");

  write_new("Projects/C.vtproj");
  const CliRun second = run({"--skip-existing", "-r", "--json", "Projects"});
  EXPECT_EQ(second.exit_status, 0) << second.err;
  EXPECT_EQ(second.err, "4 files: 1 converted, 1 already openable, 2 skipped, 0 failed\n");
  std::map<std::string, nlohmann::json> records;
  std::istringstream lines(second.out);
  for (std::string line; std::getline(lines, line);) {
    const auto record = nlohmann::json::parse(line);
    records[record["path"].get<std::string>()] = record;
  }
  EXPECT_EQ(records["Projects/A.vtproj"]["status"], "skipped");
  EXPECT_EQ(records["Projects/A.vtproj"]["output_path"], "Projects/A_fixed.vtproj");
  EXPECT_EQ(records["Projects/C.vtproj"]["status"], "fixed");
  EXPECT_EQ(records["Projects/Old.vtproj"]["status"], "already_fixed");
  const auto& other = records["Projects/d\xef\xbf\xbdj\xef\xbf\xbd/B.vtproj"];
  EXPECT_EQ(other["status"], "skipped");
  const std::string copy = "Projects/d\xe9j\xe0/B_fixed.vtproj";
  EXPECT_EQ(other["output_path_bytes"], std::vector<std::uint8_t>(copy.begin(), copy.end()));
  EXPECT_EQ(read("Projects/A_fixed.vtproj"), earlier);
}

// A copy that appears while its file converts (here: once the converter has
// opened its input, a pipe, and before it reads a byte) is skipped too, and
// left as it is.
TEST_F(CommandLineTest, CopyAppearingDuringTheConversionIsSkippedAndKept) {
  ASSERT_EQ(::mkfifo(path("late.vtproj").c_str(), 0600), 0);
  const std::string member = testing::gzip_member("<Project Version=\"44\"></Project>");
  testing::PipeWriter producer(path("late.vtproj"));
  producer.write({member}, [this] { write("late_fixed.vtproj", kEarlierCopy); });
  const CliRun result = run({"--skip-existing", "late.vtproj"});
  EXPECT_EQ(producer.finish(), "");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "late.vtproj: " + errors().output_exists + ": late_fixed.vtproj\n");
  EXPECT_EQ(read("late_fixed.vtproj"), kEarlierCopy);
  EXPECT_EQ(entries(), (std::set<std::string>{"late.vtproj", "late_fixed.vtproj"}));
}

// The shipped catalogue with every [errors] text the same, so that no code
// can come from a message's wording.
std::string catalogue_with_one_error_text() {
  std::istringstream in(testing::shipped_catalogue());
  static const std::regex entry(R"(([a-z0-9_]+) = .*)");
  std::string toml;
  bool in_errors = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') in_errors = line == "[errors]";
    std::smatch match;
    if (in_errors && std::regex_match(line, match, entry)) line = match[1].str() + " = \"Fehler\"";
    toml += line + "\n";
  }
  return toml;
}

TEST_F(CommandLineTest, EveryJsonFailureNamesItsCodeWhateverTheWording) {
  namespace fs = std::filesystem;
  write("notes.txt", "notes");
  write("damaged.vtproj", "not gzip");
  write_project("newer.vtproj", "<Project Version=\"45\"></Project>");
  write_project("mask.vtproj", "<Project Version=\"44\">KQ.ORVT KQMask2</Project>");
  write_project("unversioned.vtproj", "<Project></Project>");
  write_project("ill-formed.vtproj", "<a></b><Project Version=\"44\">");
  write_project("attributes.vtproj", "<Project Version=\"44\" Version=\"44\">");
  write_project("escape.vtproj", "<Project Version=\"&bogus;\">");
  write_new("done.vtproj");
  write("done_fixed.vtproj", kEarlierCopy);
  write_new("locked.vtproj");
  fs::permissions(path("locked.vtproj"), fs::perms::none);
  fs::create_directories(path("shut"));
  write_new("shut/inside.vtproj");
  fs::permissions(path("shut"), fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
  fs::create_directories(path("walked/closed"));
  fs::permissions(path("walked/closed"), fs::perms::none);
  fs::create_directories(path("folder"));
  write("list.txt", std::string(70 * 1024, 'x') + "\n");
  write("one-text.toml", catalogue_with_one_error_text());

  // Each given as a PATH.
  const std::vector<std::pair<std::string, std::string>> given = {
      {"missing.vtproj", "file_not_exists"},
      {"notes.txt", "not_vtproj_file"},
      {"locked.vtproj", "failed_open_file"},
      {"damaged.vtproj", "failed_decompress"},
      {"attributes.vtproj", "failed_parse_xml_attrs"},
      {"escape.vtproj", "failed_unescape_attr"},
      {"ill-formed.vtproj", "xml_parsing"},
      {"unversioned.vtproj", "version_not_found"},
      {"newer.vtproj", "unsupported_version"},
      {"mask.vtproj", "contains_mask2"},
      {"done.vtproj", "output_exists"},
      {"shut/inside.vtproj", "failed_create_output"},
      // The command line's own refusals.
      {"folder", "folder_without_recursive"},
  };
  std::map<std::string, std::string> expected(given.begin(), given.end());
  expected.insert({{"walked/closed", "failed_read_folder"},                     // by -r walked
                   {"absent-list.txt", "failed_read_list"},                     // --files-from
                   {std::string(64, 'x') + "...", "path_in_list_too_long"}});  // in list.txt
  for (const bool one_text : {false, true}) {
    SCOPED_TRACE(one_text ? "every error text the same" : "shipped catalogue");
    CliCall call;
    call.cwd = dir_;
    call.as_nobody = true;  // root would open and create anyway
    auto arguments = [one_text](std::vector<std::string> rest) {
      std::vector<std::string> all = {"--json"};
      if (one_text) all.insert(all.end(), {"--messages", "one-text.toml"});
      all.insert(all.end(), rest.begin(), rest.end());
      return all;
    };
    std::vector<std::string> inputs;
    for (const auto& [input, code] : given) inputs.push_back(input);
    inputs.insert(inputs.end(), {"--files-from", "absent-list.txt", "--files-from", "list.txt"});
    call.arguments = arguments(inputs);
    const CliRun plain = testing::run_cli(call);
    call.arguments = arguments({"-r", "walked"});
    const CliRun walked = testing::run_cli(call);
    EXPECT_EQ(plain.exit_status, 1) << plain.err;
    EXPECT_EQ(walked.exit_status, 1) << walked.err;

    std::map<std::string, std::string> found;
    std::istringstream lines(plain.out + walked.out);
    for (std::string line; std::getline(lines, line);) {
      const auto record = nlohmann::json::parse(line);
      EXPECT_EQ(record["status"], "error") << line;
      found[record["path"].get<std::string>()] = record.value("code", "(none)");
    }
    EXPECT_EQ(found, expected);
  }
}

}  // namespace
}  // namespace vtproj
