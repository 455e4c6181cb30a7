#include "app/commands.h"
#include "app/folder_listing.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <set>

#include "app/app_menu.h"
#include "app/quit_question.h"
#include "support/fake_app.h"
#include "vtproj/catalogue/messages.h"
#include "vtproj/gzip/gzip_test_data.h"

namespace {

using test_support::FakeApp;
using test_support::RecordingReply;

// std::get throws if the shipped file did not load, so a broken catalogue fails the test here and
// not in a later comparison.
vtproj::Messages catalogue() {
  auto loaded = vtproj::load_messages_from_file(VTPROJ_SOURCE_DIR "/resources/messages.toml");
  return std::get<vtproj::Messages>(loaded);
}

std::set<std::string> names_in(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

struct Call {
  shell::Invocation invocation;
  // Shared with the RecordingReply inside the invocation: the test can still read the outcome
  // whatever becomes of the reply itself.
  std::shared_ptr<RecordingReply::Answer> answer = std::make_shared<RecordingReply::Answer>();
};

// `arguments` as the page's JSON text, which the bridge has read.
Call make_call(std::string command, std::string_view arguments = "{}") {
  Call call;
  call.invocation = {std::move(command), nlohmann::json::parse(arguments),
                     std::make_unique<RecordingReply>(call.answer)};
  return call;
}

TEST(Commands, UnknownNamesAreLeftToTheShellAndStartNothing) {
  FakeApp app;
  app.manage(catalogue());
  // Near misses on purpose: wrong case, a trailing space and a plugin's name. Names must match
  // exactly.
  for (const char* name : {"Get_ui_messages", "PROCESS_VTPROJ_FILE", "process_vtproj_file ",
                           "plugin:opener|reveal"}) {
    Call call = make_call(name);
    EXPECT_FALSE(app::dispatch_command(app, call.invocation)) << name;
    EXPECT_NE(call.invocation.reply, nullptr) << "the reply stays with the shell";
  }
  EXPECT_TRUE(app.tasks.empty());
}

TEST(Commands, KnownNamesRunAsTasksThatAnswerWhenTheyEnd) {
  FakeApp app;
  app.manage(catalogue());
  app::install_commands(app, {});
  Call texts = make_call("get_ui_messages");
  Call missing = make_call("process_vtproj_file", R"({"filePath":"/nonexistent/dir/x.vtproj"})");
  for (Call* call : {&texts, &missing}) {
    EXPECT_TRUE(app::dispatch_command(app, call->invocation));
    EXPECT_FALSE(call->answer->ok.has_value()) << "answered before the task ran";
  }
  ASSERT_EQ(app.tasks.size(), 2u);
  for (auto& task : app.tasks) task();

  EXPECT_EQ(texts.answer->ok, true);
  EXPECT_EQ(texts.answer->text, vtproj::get_ui_messages(catalogue()));
  EXPECT_EQ(missing.answer->ok, true);
  EXPECT_EQ(missing.answer->text,
            R"({"status":"error","message":")" + catalogue().errors.file_not_exists + "\"}");
}

// A conversion running when the application quits stops at its next piece
// of text and removes its unpublished copy, on either kind of file system.
TEST(Commands, ConversionRunningWhenTheApplicationQuitsStopsAndLeavesNothing) {
  for (const bool hidden_copy : {false, true}) {
    SCOPED_TRACE(hidden_copy ? "hidden temporary copy" : "unnamed temporary copy");
    char pattern[] = "/tmp/vtproj-quit-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    std::ofstream(dir / "cut.vtproj", std::ios::binary)
        << vtproj::testing::gzip_member("<Project Version=\"44\"></Project>");
    FakeApp app;
    app.manage(catalogue());
    app::install_commands(app, {.hidden_temporary_output = hidden_copy});
    const nlohmann::json arguments = {{"filePath", (dir / "cut.vtproj").string()}};
    Call call = make_call("process_vtproj_file", arguments.dump());
    ASSERT_TRUE(app::dispatch_command(app, call.invocation));
    app.begin_stopping();
    app.tasks.back()();
    EXPECT_EQ(call.answer->ok, false);
    EXPECT_EQ(call.answer->text, "the application is quitting");
    EXPECT_EQ(names_in(dir), std::set<std::string>{"cut.vtproj"});
    std::filesystem::remove_all(dir);
  }
}

// A conversion held by a named pipe whose writer connected, wrote the start
// of a project and says nothing more ends as soon as the program stops
// taking work, its unpublished copy removed.
TEST(Commands, ConversionHeldByASilentPipeEndsWhenTheApplicationStops) {
  char pattern[] = "/tmp/vtproj-silent-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  const std::filesystem::path input = dir / "silent.vtproj";
  ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
  // Opened for reading and writing, the pipe has its writer at once.
  const int writer = ::open(input.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const std::string member = vtproj::testing::gzip_member(
      "<Project Version=\"44\">" + std::string(2'000'000, 'x') + "</Project>");
  const std::string start = member.substr(0, member.size() / 2);
  ASSERT_EQ(::write(writer, start.data(), start.size()), static_cast<ssize_t>(start.size()));

  FakeApp app;
  app.manage(catalogue());
  app::install_commands(app, {});
  const nlohmann::json arguments = {{"filePath", input.string()}};
  Call call = make_call("process_vtproj_file", arguments.dump());
  ASSERT_TRUE(app::dispatch_command(app, call.invocation));
  auto task = std::async(std::launch::async, app.tasks.back());
  // Once the pipe is empty the conversion has taken every byte and waits.
  for (int queued = 1; ::ioctl(writer, FIONREAD, &queued) == 0 && queued > 0;) {
    std::this_thread::yield();
  }
  app.begin_stopping();
  if (task.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
    ADD_FAILURE() << "the conversion did not stop";
    ::close(writer);  // the text ends, and so does the task
  }
  task.get();
  ::close(writer);
  EXPECT_EQ(call.answer->ok, false);
  EXPECT_EQ(call.answer->text, "the application is quitting");
  EXPECT_EQ(names_in(dir), std::set<std::string>{"silent.vtproj"});
  std::filesystem::remove_all(dir);
}

// The conversion takes a string "filePath" from an argument object; anything
// else rejects the call with a text that names the argument, and converts
// nothing.
TEST(Commands, ProcessVtprojFileRejectsArgumentsWithoutAStringPath) {
  struct Case {
    const char* arguments;
    bool accepted;
  };
  const Case cases[] = {
      {R"({"filePath":"/no/such.vtproj"})", true},
      {R"({"filePath":"","other":1})", true},
      {R"({})", false},
      {R"({"path":"/x.vtproj"})", false},
      {R"({"filePath":42})", false},
      {R"({"filePath":null})", false},
      {R"(["/x.vtproj"])", false},
      {R"("/x.vtproj")", false},
      {"null", false},
  };
  FakeApp app;
  app.manage(catalogue());
  app::install_commands(app, {});
  for (const Case& c : cases) {
    Call call = make_call("process_vtproj_file", c.arguments);
    ASSERT_TRUE(app::dispatch_command(app, call.invocation));
    app.tasks.back()();
    EXPECT_EQ(call.answer->ok, c.accepted) << c.arguments << ": " << call.answer->text;
    if (c.accepted) {
      EXPECT_EQ(nlohmann::json::parse(call.answer->text)["status"], "error") << c.arguments;
    } else {
      EXPECT_NE(call.answer->text.find("filePath"), std::string::npos) << c.arguments;
    }
  }
}

// A dropped folder's listing: its project files in the walk's order, an
// entry that cannot be read in its place, `_fixed` copies and other files
// left out, links to folders not followed; anything but a folder is
// answered as not one.
TEST(Commands, FindFolderProjectsListsAFolderAsTheWalkFindsIt) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / "find_folder_projects";
  fs::remove_all(dir);
  fs::create_directories(dir / "Season" / "Extras");
  fs::create_directories(dir / "Season" / "Locked");
  fs::create_directories(dir / "Elsewhere");
  for (const char* name : {"Season/Ep1.vtproj", "Season/Ep1_fixed.vtproj", "Season/notes.txt",
                           "Season/Extras/Ep2.vtproj", "Season/Locked/Ep3.vtproj",
                           "Elsewhere/Outside.vtproj"}) {
    std::ofstream(dir / name) << "x";
  }
  fs::create_directory_symlink(dir / "Elsewhere", dir / "Season" / "Link");
  // Cannot be looked up, even by root: the link leads back to itself.
  fs::create_symlink("Loop.vtproj", dir / "Season" / "Loop.vtproj");
  fs::permissions(dir / "Season" / "Locked", fs::perms::none);
  const bool permissions_hold = ::access((dir / "Season" / "Locked").c_str(), R_OK) != 0;  // not as root

  FakeApp app;
  app.manage(catalogue());
  app::install_commands(app, {});
  auto listing = [&](const fs::path& path) {
    Call call = make_call("find_folder_projects", nlohmann::json{{"folderPath", path.string()}}.dump());
    EXPECT_TRUE(app::dispatch_command(app, call.invocation));
    app.tasks.back()();
    EXPECT_EQ(call.answer->ok, true) << call.answer->text;
    return nlohmann::json::parse(call.answer->text);
  };

  const nlohmann::json season = listing(dir / "Season");
  const std::string root = (dir / "Season").string();
  nlohmann::json expected = nlohmann::json::array();
  expected.push_back({{"path", root + "/Ep1.vtproj"}});
  expected.push_back({{"path", root + "/Extras/Ep2.vtproj"}});
  if (permissions_hold) {
    expected.push_back({{"path", root + "/Locked"}, {"failure", "Permission denied (os error 13)"}});
  } else {
    expected.push_back({{"path", root + "/Locked/Ep3.vtproj"}});
  }
  expected.push_back({{"path", root + "/Loop.vtproj"}, {"failure", "Too many levels of symbolic links (os error 40)"}});
  EXPECT_EQ(season["folder"], true);
  EXPECT_EQ(season["entries"], expected);
  EXPECT_EQ(season["bounded"], false);
  fs::permissions(dir / "Season" / "Locked", fs::perms::owner_all);

  // Past a bound, the bounds are named; what was found within them stays.
  const nlohmann::json shallow = nlohmann::json::parse(app::list_folder_projects(root, {.max_depth = 0}));
  EXPECT_EQ(shallow["entries"], nlohmann::json::array({expected.front(), expected.back()}));
  EXPECT_EQ(shallow["bounded"]["depth"], 0);

  EXPECT_EQ(listing(dir / "Season" / "notes.txt"), nlohmann::json({{"folder", false}}));
  EXPECT_EQ(listing(dir / "Missing"), nlohmann::json({{"folder", false}}));

  Call wrong = make_call("find_folder_projects", R"({"filePath":"/tmp"})");
  ASSERT_TRUE(app::dispatch_command(app, wrong.invocation));
  app.tasks.back()();
  EXPECT_EQ(wrong.answer->ok, false);
  EXPECT_NE(wrong.answer->text.find("folderPath"), std::string::npos) << wrong.answer->text;
  fs::remove_all(dir);
}

}  // namespace

// The page's Stop reaches every conversion it asked for before, even one
// whose task has not started yet: the commands about the batch are answered
// at once, in the order the page sent them. A conversion asked for after
// the Stop runs as usual.
TEST(Commands, StopReachesEveryConversionAskedForBeforeIt) {
  char pattern[] = "/tmp/vtproj-stop-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  for (const char* name : {"a.vtproj", "b.vtproj"}) {
    std::ofstream(dir / name, std::ios::binary)
        << vtproj::testing::gzip_member("<Project Version=\"44\"></Project>");
  }
  FakeApp app;
  app.manage(catalogue());
  app::install_commands(app, {});
  Call before = make_call("process_vtproj_file", nlohmann::json{{"filePath", (dir / "a.vtproj").string()}}.dump());
  ASSERT_TRUE(app::dispatch_command(app, before.invocation));
  Call stop = make_call("stop_conversions", "null");
  ASSERT_TRUE(app::dispatch_command(app, stop.invocation));
  EXPECT_EQ(stop.answer->ok, true) << "answered at once";
  EXPECT_EQ(stop.answer->text, "null");
  Call after = make_call("process_vtproj_file", nlohmann::json{{"filePath", (dir / "b.vtproj").string()}}.dump());
  ASSERT_TRUE(app::dispatch_command(app, after.invocation));
  ASSERT_EQ(app.tasks.size(), 2u) << "only the conversions are tasks";
  for (auto& task : app.tasks) task();

  EXPECT_EQ(before.answer->ok, false);
  EXPECT_EQ(before.answer->text, "the conversion was stopped");
  EXPECT_EQ(after.answer->ok, true) << after.answer->text;
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"a.vtproj", "b.vtproj", "b_fixed.vtproj"}));
  std::filesystem::remove_all(dir);
}

// Quitting (the Quit item, or closing the window) while the page has a
// batch under way asks first; keeping goes on, Stop quits. Without a batch,
// or once the page loaded anew, it quits at once.
TEST(Commands, QuittingWhileABatchRunsAsksFirst) {
  FakeApp app;
  app.windows.emplace_back("main");
  app.manage(catalogue());
  app::install_commands(app, {});
  app::install_quit_question(app);
  const auto tell = [&app](const char* command) {
    Call call = make_call(command, "null");
    EXPECT_TRUE(app::dispatch_command(app, call.invocation));
    EXPECT_EQ(call.answer->ok, true) << command;
  };

  tell("batch_started");
  app::handle_menu_event(app, "quit");
  EXPECT_FALSE(app.allows_close());
  ASSERT_EQ(app.questions.size(), 2u);
  const vtproj::UIMessages& ui = catalogue().ui;
  const shell::Question& asked = app.questions[0].first;
  EXPECT_EQ(asked.text, "Stop converting?");
  EXPECT_EQ(std::vector<std::string>({asked.detail, asked.keep_label, asked.accept_label}),
            std::vector<std::string>({ui.quit_question_detail, "Keep Converting", "Stop"}));
  app.questions[0].second(false);
  EXPECT_TRUE(app.exit_statuses.empty()) << "Keep Converting quits nothing";
  app.questions[1].second(true);
  EXPECT_EQ(app.exit_statuses, std::vector<int>{0});

  tell("batch_ended");
  EXPECT_TRUE(app.allows_close());
  tell("batch_started");
  Call reload = make_call("get_ui_messages");
  ASSERT_TRUE(app::dispatch_command(app, reload.invocation));
  app::handle_menu_event(app, "quit");
  EXPECT_EQ(app.questions.size(), 2u) << "a page that loads its texts has no batch";
  EXPECT_EQ(app.exit_statuses, (std::vector<int>{0, 0}));
}

// A conversion tells the page how far it has read its file, measured
// against the file's size.
TEST(Commands, ConversionReportsItsProgressAgainstTheFilesSize) {
  char pattern[] = "/tmp/vtproj-progress-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  std::ofstream(dir / "p.vtproj", std::ios::binary)
      << vtproj::testing::gzip_member("<Project Version=\"44\">" + std::string(600'000, 'x') + "</Project>");
  FakeApp app;
  app.run_posts_at_once = true;
  app.manage(catalogue());
  app::install_commands(app, {});
  const std::string input = (dir / "p.vtproj").string();
  Call call = make_call("process_vtproj_file", nlohmann::json{{"filePath", input}}.dump());
  ASSERT_TRUE(app::dispatch_command(app, call.invocation));
  app.tasks.back()();
  EXPECT_EQ(call.answer->ok, true) << call.answer->text;
  ASSERT_FALSE(app.emitted.empty());
  const nlohmann::json first = nlohmann::json::parse(app.emitted[0].second);
  EXPECT_EQ(app.emitted[0].first, "conversion-progress");
  EXPECT_EQ(first["path"], input);
  EXPECT_EQ(first["size"], std::filesystem::file_size(dir / "p.vtproj"));
  EXPECT_GT(first["read"].get<std::uint64_t>(), 0u);
  EXPECT_LE(first["read"], first["size"]);
  std::filesystem::remove_all(dir);
}
