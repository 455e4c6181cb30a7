#include "shell/bridge_router.h"

#include <gtest/gtest.h>

#include <deque>
#include <nlohmann/json.hpp>

#include "support/fake_app.h"

namespace {

using nlohmann::json;
using test_support::FakeApp;
using test_support::RecordingReply;

constexpr char kOrigin[] = "app://localhost/";
constexpr char kPage[] = "app://localhost/index.html";

// A backend that keeps what the router hands it: work for the main thread
// (run when the test says), scripts for the page, dialogs and reveals.
class TestRouter final : public shell::BridgeRouter {
 public:
  TestRouter(shell::App& app, shell::Dispatcher dispatcher)
      : BridgeRouter(app, std::move(dispatcher), kOrigin) {}

  void run_main_thread() {
    while (!posted.empty()) {
      auto work = std::move(posted.front());
      posted.pop_front();
      work();
    }
  }

  std::deque<std::function<void()>> posted;
  std::vector<std::string> scripts;
  std::vector<shell::DialogOptions> dialogs;
  std::vector<std::vector<std::string>> reveals;
  std::vector<std::unique_ptr<shell::Reply>> backend_replies;

 protected:
  void post_to_main_thread_impl(std::function<void()> work) override { posted.push_back(std::move(work)); }
  void evaluate_in_page_impl(const std::string& script) override { scripts.push_back(script); }
  void open_file_dialog_impl(const shell::DialogOptions& options, std::unique_ptr<shell::Reply> reply) override {
    dialogs.push_back(options);
    backend_replies.push_back(std::move(reply));
  }
  void reveal_impl(const std::vector<std::string>& paths, std::unique_ptr<shell::Reply> reply) override {
    reveals.push_back(paths);
    backend_replies.push_back(std::move(reply));
  }
};

// A program that knows one command, "known", and keeps its calls unanswered
// until the test answers them.
struct Program {
  std::vector<shell::Invocation> calls;
  shell::Dispatcher dispatcher() {
    return [this](shell::App&, shell::Invocation& call) {
      if (call.command != "known") return false;
      calls.push_back(std::move(call));
      return true;
    };
  }
};

struct Fixture {
  FakeApp app;
  Program program;
  TestRouter router{app, program.dispatcher()};

  // Sends one message as the top frame of the application's page would, and
  // returns what its answer holds so far.
  std::shared_ptr<RecordingReply::Answer> send(std::optional<std::string> token,
                                               std::optional<std::string> text, bool top_frame = true,
                                               std::string url = kPage) {
    auto answer = std::make_shared<RecordingReply::Answer>();
    router.receive({top_frame, std::move(url), std::move(token), std::move(text)},
                   std::make_unique<RecordingReply>(answer));
    return answer;
  }

  std::string announce() {
    auto answer = send("", R"({"kind":"ready"})");
    EXPECT_EQ(answer->ok, true) << answer->text;
    return answer->text;
  }
};

std::string invoke_text(std::string_view command, const json& args) {
  return json{{"kind", "invoke"}, {"command", command}, {"args", args}}.dump();
}

// Everything the shell refuses is refused at once with a text, and reaches
// neither the program nor the backend.
TEST(BridgeRouter, RefusesMessagesThatFailACheck) {
  struct Case {
    const char* name;
    bool top_frame;
    std::string url;
    std::optional<std::string> token;  // "live" stands for the page's token
    std::optional<std::string> text;
    const char* refusal;
  };
  const std::string call = invoke_text("known", {{"filePath", "/a.vtproj"}});
  const std::string big = invoke_text("known", {{"filePath", std::string(shell::kMaxBridgeMessageBytes, 'a')}});
  const std::string deep = invoke_text("known", json::parse(std::string(40, '[') + std::string(40, ']')));
  const Case cases[] = {
      {"a child frame", false, kPage, "live", call, "top frame"},
      {"another origin", true, "app://elsewhere/index.html", "live", call, "own page"},
      {"a look-alike host", true, "app://localhost.example/index.html", "live", call, "own page"},
      {"a web address", true, "https://localhost/index.html", "live", call, "own page"},
      {"no document", true, "", "live", call, "own page"},
      {"no token", true, kPage, std::nullopt, call, "token"},
      {"no text", true, kPage, "live", std::nullopt, "token"},
      {"a wrong token", true, kPage, "0123456789abcdef0123456789abcdef", call, "replaced"},
      {"an empty token", true, kPage, "", call, "replaced"},
      {"an oversize message", true, kPage, "live", big, "MiB"},
      {"a message nested too deep", true, kPage, "live", deep, "levels"},
      {"text that is not JSON", true, kPage, "live", "{\"kind\":\"invoke\",", "JSON object"},
      {"a list", true, kPage, "live", "[]", "JSON object"},
      {"no kind", true, kPage, "live", R"({"command":"known","args":{}})", "kind"},
      {"a call without arguments", true, kPage, "live", R"({"kind":"invoke","command":"known"})", "arguments"},
      {"an unknown request", true, kPage, "live", R"({"kind":"launch"})", "unknown"},
      {"a second announcement", true, kPage, "live", R"({"kind":"ready"})", "announced"},
  };
  for (const Case& c : cases) {
    Fixture fixture;
    const std::string token = fixture.announce();
    const std::optional<std::string> sent = c.token == "live" ? std::optional(token) : c.token;
    auto answer = fixture.send(sent, c.text, c.top_frame, c.url);
    EXPECT_EQ(answer->ok, false) << c.name;
    EXPECT_NE(answer->text.find(c.refusal), std::string::npos) << c.name << ": " << answer->text;
    EXPECT_TRUE(fixture.program.calls.empty()) << c.name;
    EXPECT_TRUE(fixture.router.posted.empty()) << c.name;
  }
}

TEST(BridgeRouter, RoutesACallWithItsParsedArgumentsAndAnswersIt) {
  Fixture fixture;
  const std::string token = fixture.announce();
  const json args = {{"filePath", "/a b/\"x\".vtproj"}, {"more", {1, nullptr, true}}};
  auto answer = fixture.send(token, invoke_text("known", args));

  ASSERT_EQ(fixture.program.calls.size(), 1u);
  EXPECT_EQ(fixture.program.calls[0].command, "known");
  EXPECT_EQ(fixture.program.calls[0].arguments, args);
  EXPECT_FALSE(answer->ok.has_value());

  // Answered from a worker thread: the answer waits for the main thread.
  fixture.program.calls[0].reply->resolve(R"({"status":"fixed"})");
  EXPECT_FALSE(answer->ok.has_value());
  fixture.router.run_main_thread();
  EXPECT_EQ(answer->ok, true);
  EXPECT_EQ(answer->text, R"({"status":"fixed"})");
}

TEST(BridgeRouter, RejectsCommandsTheProgramDoesNotTake) {
  Fixture fixture;
  const std::string token = fixture.announce();
  auto answer = fixture.send(token, invoke_text("Known", json::object()));
  fixture.router.run_main_thread();
  EXPECT_EQ(answer->ok, false);
  EXPECT_EQ(answer->text, "command Known not found");
}

TEST(BridgeRouter, ACallDroppedUnansweredIsRejected) {
  Fixture fixture;
  const std::string token = fixture.announce();
  auto answer = fixture.send(token, invoke_text("known", json::object()));
  fixture.program.calls.clear();
  fixture.router.run_main_thread();
  EXPECT_EQ(answer->ok, false);
  EXPECT_EQ(answer->text, "the call ended without an answer");
}

// A call's answer goes to the page that asked: once another document has
// replaced it, the answer is dropped, whether it was given before or after.
TEST(BridgeRouter, AnswersForAReplacedPageAreDropped) {
  for (const bool answered_before_replacement : {true, false}) {
    Fixture fixture;
    const std::string old_token = fixture.announce();
    auto answer = fixture.send(old_token, invoke_text("known", json::object()));
    if (answered_before_replacement) fixture.program.calls[0].reply->resolve("1");
    fixture.router.page_replaced();
    const std::string new_token = fixture.announce();
    EXPECT_NE(new_token, old_token);
    if (!answered_before_replacement) fixture.program.calls[0].reply->resolve("1");
    fixture.router.run_main_thread();
    EXPECT_FALSE(answer->ok.has_value()) << answered_before_replacement;

    auto stale = fixture.send(old_token, invoke_text("known", json::object()));
    EXPECT_EQ(stale->ok, false);
    EXPECT_EQ(fixture.program.calls.size(), 1u);
  }
}

TEST(BridgeRouter, RevealTakesAbsolutePathsOnly) {
  struct Case {
    json paths;
    const char* refusal;  // nullptr: handed to the backend
  };
  const Case cases[] = {
      {json::array(), "no file was given"},
      {{"/a/x.vtproj", "b/y.vtproj"}, "\"b/y.vtproj\": not an absolute path"},
      {{""}, "not an absolute path"},
      {{"/a/x.vtproj", "/b/y z.vtproj"}, nullptr},
  };
  for (const Case& c : cases) {
    Fixture fixture;
    const std::string token = fixture.announce();
    auto answer = fixture.send(token, json{{"kind", "reveal"}, {"paths", c.paths}}.dump());
    fixture.router.run_main_thread();
    if (c.refusal) {
      EXPECT_EQ(answer->ok, false) << c.paths;
      EXPECT_NE(answer->text.find(c.refusal), std::string::npos) << answer->text;
      EXPECT_TRUE(fixture.router.reveals.empty()) << c.paths;
    } else {
      ASSERT_EQ(fixture.router.reveals.size(), 1u);
      EXPECT_EQ(json(fixture.router.reveals[0]), c.paths);
      fixture.router.backend_replies[0]->resolve("null");
      fixture.router.run_main_thread();
      EXPECT_EQ(answer->ok, true);
    }
  }
}

TEST(BridgeRouter, TheDialogGetsThePagesOptions) {
  Fixture fixture;
  const std::string token = fixture.announce();
  auto answer = fixture.send(
      token, R"({"kind":"openFileDialog","options":{"multiple":true,"filters":[{"name":"P","extensions":["vtproj"]}]}})");
  ASSERT_EQ(fixture.router.dialogs.size(), 1u);
  EXPECT_TRUE(fixture.router.dialogs[0].multiple);
  ASSERT_EQ(fixture.router.dialogs[0].filters.size(), 1u);
  EXPECT_EQ(fixture.router.dialogs[0].filters[0].extensions, std::vector<std::string>{"vtproj"});
  fixture.router.backend_replies[0]->resolve(R"(["/a.vtproj"])");
  fixture.router.run_main_thread();
  EXPECT_EQ(answer->text, R"(["/a.vtproj"])");
}

// Opened files wait until the page takes them, once.
TEST(BridgeRouter, OpenedFilesAreTakenOnce) {
  Fixture fixture;
  const std::string token = fixture.announce();
  fixture.app.open_files({"/a/x.vtproj"});
  fixture.app.open_files({});
  fixture.app.open_files({"/b/y.vtproj"});
  EXPECT_EQ(fixture.app.opened_files_announcements, 2);

  auto first = fixture.send(token, R"({"kind":"takeOpenedFiles"})");
  auto second = fixture.send(token, R"({"kind":"takeOpenedFiles"})");
  fixture.router.run_main_thread();
  EXPECT_EQ(json::parse(first->text)["paths"], (json{"/a/x.vtproj", "/b/y.vtproj"}));
  EXPECT_EQ(second->text, "null");
}

// Deliveries reach only a page that has announced itself, with its token.
TEST(BridgeRouter, DeliversToTheAnnouncedPageOnly) {
  Fixture fixture;
  fixture.router.deliver(shell::Delivery::Event, "menu-open", "null");
  EXPECT_TRUE(fixture.router.scripts.empty());

  const std::string token = fixture.announce();
  fixture.router.deliver(shell::Delivery::Event, "menu-open", "null");
  ASSERT_EQ(fixture.router.scripts.size(), 1u);
  EXPECT_EQ(fixture.router.scripts[0], shell::delivery_script(token, shell::Delivery::Event, "menu-open", "null"));

  fixture.router.page_replaced();
  fixture.router.deliver(shell::Delivery::Event, "menu-open", "null");
  EXPECT_EQ(fixture.router.scripts.size(), 1u);
}

}  // namespace
