#include "shell/bridge_protocol.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using shell::BridgeMessage;

TEST(BridgeProtocol, ReadsEachKindOfRequest) {
  auto invoke = shell::parse_bridge_message(
      R"({"kind":"invoke","token":"t1","command":"process_vtproj_file","args":"{\"filePath\":\"/a b\"}"})");
  ASSERT_TRUE(std::holds_alternative<BridgeMessage>(invoke));
  const auto& message = std::get<BridgeMessage>(invoke);
  EXPECT_EQ(message.token, "t1");
  const auto& call = std::get<shell::InvokeMessage>(message.request);
  EXPECT_EQ(call.command, "process_vtproj_file");
  EXPECT_EQ(call.arguments_json, R"({"filePath":"/a b"})");

  auto dialog = shell::parse_bridge_message(
      R"({"kind":"openFileDialog","token":"t","options":{"multiple":true,"filters":[{"name":"Projects","extensions":["vtproj"]}]}})");
  const auto& options =
      std::get<shell::OpenFileDialogMessage>(std::get<BridgeMessage>(dialog).request).options;
  EXPECT_TRUE(options.multiple);
  ASSERT_EQ(options.filters.size(), 1u);
  EXPECT_EQ(options.filters[0].name, "Projects");
  EXPECT_EQ(options.filters[0].extensions, std::vector<std::string>{"vtproj"});

  auto reveal = shell::parse_bridge_message(R"({"kind":"reveal","token":"t","paths":["/a","/b"]})");
  EXPECT_EQ(std::get<shell::RevealMessage>(std::get<BridgeMessage>(reveal).request).paths,
            (std::vector<std::string>{"/a", "/b"}));

  auto ready = shell::parse_bridge_message(R"({"kind":"ready"})");
  EXPECT_TRUE(std::holds_alternative<shell::ReadyMessage>(std::get<BridgeMessage>(ready).request));

  auto take = shell::parse_bridge_message(R"({"kind":"takeOpenedFiles","token":"t"})");
  EXPECT_TRUE(std::holds_alternative<shell::TakeOpenedFilesMessage>(std::get<BridgeMessage>(take).request));
}

// Files handed to the program reach the page as one drop of their paths.
TEST(BridgeProtocol, OpenedFilesArriveAsADropOrNothing) {
  EXPECT_EQ(shell::opened_files_payload({}), "null");
  const auto drop = nlohmann::json::parse(shell::opened_files_payload({"/a/x.vtproj", "/b \"y\".vtproj"}));
  EXPECT_EQ(drop["type"], "drop");
  EXPECT_EQ(drop["paths"], (nlohmann::json{"/a/x.vtproj", "/b \"y\".vtproj"}));
}

TEST(BridgeProtocol, RefusesMalformedMessagesWithAText) {
  const char* kMalformed[] = {
      "not json",
      "[1,2]",
      R"({"token":"t"})",
      R"({"kind":"launch","token":"t"})",
      R"({"kind":"invoke","token":"t","args":"{}"})",
      R"({"kind":"invoke","token":"t","command":"x","args":"{broken"})",
      R"({"kind":"invoke","token":5,"command":"x","args":"{}"})",
      R"({"kind":"reveal","token":"t","paths":"/a"})",
      R"({"kind":"reveal","token":"t","paths":["/a",3]})",
      R"({"kind":"openFileDialog","token":"t","options":{"multiple":"yes"}})",
      R"({"kind":"openFileDialog","token":"t","options":{"filters":[{"extensions":["vtproj"]}]}})",
  };
  for (const char* text : kMalformed) {
    auto parsed = shell::parse_bridge_message(text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << text;
    EXPECT_FALSE(std::get<std::string>(parsed).empty()) << text;
  }
}

TEST(BridgeProtocol, EventNamesUseTheAllowedCharactersOnly) {
  for (const char* name : {"menu-open", "menu-about", "a/b:c_d", "X9"}) {
    EXPECT_TRUE(shell::is_valid_event_name(name)) << name;
  }
  for (const char* name : {"", "menu open", "menu.open", "menu-ö", "a\"b", "a'b"}) {
    EXPECT_FALSE(shell::is_valid_event_name(name)) << name;
  }
}

// The delivery script is evaluated in the page: whatever a file name holds,
// it must stay one string argument.
TEST(BridgeProtocol, DeliveryScriptCarriesHostileStringsAsJsonArguments) {
  const std::string path = "/tmp/a\"b');alert(1);//\\\n\xe2\x80\xa8z \xff.vtproj";
  const std::string payload =
      shell::drag_drop_payload("drop", std::vector<std::string>{path}, {3, 4});
  const std::string script = shell::delivery_script("tok", shell::Delivery::DragDrop, "", payload);

  const std::string prefix = "window.__appShellReceive&&window.__appShellReceive(";
  ASSERT_EQ(script.rfind(prefix, 0), 0u);
  ASSERT_EQ(script.substr(script.size() - 2), ");");
  const auto arguments =
      nlohmann::json::parse("[" + script.substr(prefix.size(), script.size() - prefix.size() - 2) + "]");
  ASSERT_EQ(arguments.size(), 4u);
  EXPECT_EQ(arguments[0], "tok");
  EXPECT_EQ(arguments[1], "drag-drop");
  const auto delivered = nlohmann::json::parse(arguments[3].get<std::string>());
  EXPECT_EQ(delivered["type"], "drop");
  // The byte that is not UTF-8 is replaced; everything else arrives as sent.
  EXPECT_EQ(delivered["paths"][0], "/tmp/a\"b');alert(1);//\\\n\xe2\x80\xa8z \xef\xbf\xbd.vtproj");
  EXPECT_EQ(delivered["position"], (nlohmann::json{{"x", 3.0}, {"y", 4.0}}));
}

TEST(BridgeProtocol, DialogResultsFollowTheSelectionMode) {
  const std::vector<std::string> two{"/a.vtproj", "/b.vtproj"};
  EXPECT_EQ(shell::dialog_result_json(std::nullopt, true), "null");
  EXPECT_EQ(shell::dialog_result_json(std::vector<std::string>{}, true), "null");
  EXPECT_EQ(shell::dialog_result_json(two, true), R"(["/a.vtproj","/b.vtproj"])");
  EXPECT_EQ(shell::dialog_result_json(std::vector<std::string>{"/a.vtproj"}, false), R"("/a.vtproj")");
}

}  // namespace
