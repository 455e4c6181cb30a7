/*
 * Checks how a command name from the page is matched and how its call is answered. Each test
 * builds an Invocation whose reply records into an Answer the test also holds, then dispatches it
 * on a FakeApp that already manages the message catalogue. Dispatching a known name only queues a
 * task; the answer appears once the test runs that task itself.
 */
#include "lib/commands.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "lib/fake_app.h"

namespace {

using test_support::FakeApp;
using test_support::RecordingReply;

// Loads the real catalogue from the source tree. A load that returned a failure text makes
// std::get throw, which fails the calling test.
vtproj::Messages catalogue() {
  auto loaded = vtproj::load_messages_from_file(VTPROJ_SOURCE_DIR "/resources/messages.toml");
  return std::get<vtproj::Messages>(loaded);
}

// The answer is shared because the reply that writes to it moves away with the invocation, while
// the test still has to read it afterwards.
struct Call {
  shell::Invocation invocation;
  std::shared_ptr<RecordingReply::Answer> answer = std::make_shared<RecordingReply::Answer>();
};

Call make_call(std::string command, std::string arguments = "{}") {
  Call call;
  call.invocation = {std::move(command), std::move(arguments), "main",
                     std::make_unique<RecordingReply>(call.answer)};
  return call;
}

TEST(Commands, MatchNamesExactly) {
  EXPECT_EQ(app::find_command("get_ui_messages"), app::Command::GetUiMessages);
  EXPECT_EQ(app::find_command("process_vtproj_file"), app::Command::ProcessVtprojFile);
  using namespace std::string_view_literals;
  // The sv literals keep the embedded NUL: the last name is 17 characters long, whereas a plain C
  // string would end after 15 and match a real command.
  for (std::string_view name : {"Get_ui_messages"sv, "GET_UI_MESSAGES"sv, "process_vtproj_File"sv,
                                "get_ui_messages "sv, " get_ui_messages"sv, "get_ui_message"sv,
                                "process_vtproj_files"sv, ""sv, "get-ui-messages"sv,
                                "get_ui_messages\0x"sv}) {
    EXPECT_FALSE(app::find_command(name).has_value()) << name;
  }
}

TEST(Commands, UnknownNamesAreLeftToTheShellAndStartNothing) {
  FakeApp app;
  app.manage(catalogue());
  for (const char* name : {"Get_ui_messages", "PROCESS_VTPROJ_FILE", "plugin:opener|reveal"}) {
    Call call = make_call(name);
    EXPECT_FALSE(app::dispatch_command(app, call.invocation)) << name;
    // A refused call must not have moved the reply out, or the shell could no longer answer it.
    EXPECT_NE(call.invocation.reply, nullptr) << "the reply stays with the shell";
  }
  EXPECT_TRUE(app.tasks.empty());
}

TEST(Commands, KnownNamesRunAsTasksThatAnswerWhenTheyEnd) {
  FakeApp app;
  app.manage(catalogue());
  Call texts = make_call("get_ui_messages");
  Call missing = make_call("process_vtproj_file", R"({"filePath":"/nonexistent/dir/x.vtproj"})");
  Call unfit = make_call("process_vtproj_file", R"({"path":"/x.vtproj"})");
  // Pointers are used because a Call holds a unique_ptr and cannot be copied into the list.
  for (Call* call : {&texts, &missing, &unfit}) {
    EXPECT_TRUE(app::dispatch_command(app, call->invocation));
    EXPECT_FALSE(call->answer->ok.has_value()) << "answered before the task ran";
  }
  ASSERT_EQ(app.tasks.size(), 3u);
  for (auto& task : app.tasks) task();

  EXPECT_EQ(texts.answer->ok, true);
  EXPECT_EQ(nlohmann::json::parse(texts.answer->text).size(), 19u);
  // A file that cannot be processed still counts as an answered call, with the error told inside
  // its JSON. Only arguments of the wrong shape, as in the third call, make the call itself fail,
  // with a text that names the expected key.
  EXPECT_EQ(missing.answer->ok, true);
  EXPECT_EQ(nlohmann::json::parse(missing.answer->text)["status"], "error");
  EXPECT_EQ(unfit.answer->ok, false);
  EXPECT_NE(unfit.answer->text.find("filePath"), std::string::npos);
}

}  // namespace
