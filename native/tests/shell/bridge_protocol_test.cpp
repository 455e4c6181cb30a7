/*
 * Checks both directions of the text protocol between page and shell. Incoming JSON is parsed into
 * a variant holding either a typed request or a failure text, and the tests cover each kind of
 * request, malformed input and the size and depth bounds. Outgoing data is checked as the JSON
 * payloads for dialogs and opened files and as the script that delivers an event to the page.
 */
#include "shell/bridge_protocol.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using shell::BridgeRequest;

// The parser's result is a variant inside a variant: the outer one separates request from failure
// text, the inner one tells the kinds of request apart. A std::get on the wrong alternative throws
// and so fails the test.
TEST(BridgeProtocol, ReadsEachKindOfRequest) {
  auto invoke = shell::parse_bridge_request(
      R"({"kind":"invoke","command":"process_vtproj_file","args":{"filePath":"/a b"}})");
  ASSERT_TRUE(std::holds_alternative<BridgeRequest>(invoke));
  const auto& call = std::get<shell::InvokeMessage>(std::get<BridgeRequest>(invoke));
  EXPECT_EQ(call.command, "process_vtproj_file");
  EXPECT_EQ(call.arguments, (nlohmann::json{{"filePath", "/a b"}}));

  auto dialog = shell::parse_bridge_request(
      R"({"kind":"openFileDialog","options":{"multiple":true,"filters":[{"name":"Projects","extensions":["vtproj"]}]}})");
  const auto& options = std::get<shell::OpenFileDialogMessage>(std::get<BridgeRequest>(dialog)).options;
  EXPECT_TRUE(options.multiple);
  ASSERT_EQ(options.filters.size(), 1u);
  EXPECT_EQ(options.filters[0].name, "Projects");
  EXPECT_EQ(options.filters[0].extensions, std::vector<std::string>{"vtproj"});

  auto reveal = shell::parse_bridge_request(R"({"kind":"reveal","paths":["/a","/b"]})");
  EXPECT_EQ(std::get<shell::RevealMessage>(std::get<BridgeRequest>(reveal)).paths,
            (std::vector<std::string>{"/a", "/b"}));

  auto ready = shell::parse_bridge_request(R"({"kind":"ready"})");
  EXPECT_TRUE(std::holds_alternative<shell::ReadyMessage>(std::get<BridgeRequest>(ready)));

  auto take = shell::parse_bridge_request(R"({"kind":"takeOpenedFiles"})");
  EXPECT_TRUE(std::holds_alternative<shell::TakeOpenedFilesMessage>(std::get<BridgeRequest>(take)));
}

// A call's arguments are whatever JSON value the page gave: the command
// checks their shape, and gets them as they were written.
TEST(BridgeProtocol, CallArgumentsAreAnyJsonValue) {
  for (const char* args : {R"({"filePath":"/x","deep":[[1,{"a":null}]]})", "[]", "null", R"("text")",
                           "-0.5", R"({"filePath":"a\"b\u00e9"})"}) {
    const std::string text = std::string(R"({"kind":"invoke","command":"c","args":)") + args + "}";
    auto parsed = shell::parse_bridge_request(text);
    ASSERT_TRUE(std::holds_alternative<BridgeRequest>(parsed)) << args;
    EXPECT_EQ(std::get<shell::InvokeMessage>(std::get<BridgeRequest>(parsed)).arguments,
              nlohmann::json::parse(args))
        << args;
  }
}

// Files handed to the program reach the page as one drop of their paths.
TEST(BridgeProtocol, OpenedFilesArriveAsADropOrNothing) {
  // With no files the payload is a plain JSON null, not a drop with an empty list.
  EXPECT_EQ(shell::opened_files_payload({}), "null");
  const auto drop = nlohmann::json::parse(shell::opened_files_payload({"/a/x.vtproj", "/b \"y\".vtproj"}));
  EXPECT_EQ(drop["type"], "drop");
  EXPECT_EQ(drop["paths"], (nlohmann::json{"/a/x.vtproj", "/b \"y\".vtproj"}));
}

TEST(BridgeProtocol, RefusesMalformedMessagesWithAText) {
  // The cases cover broken syntax, a top level that is no object, a missing or unknown kind,
  // missing or mistyped fields, trailing text and invalid UTF-8.
  const char* kMalformed[] = {
      "not json",
      "[1,2]",
      R"({"token":"t"})",
      R"({"kind":"launch","token":"t"})",
      R"({"kind":"invoke","args":{}})",
      R"({"kind":"invoke","command":"x"})",
      R"({"kind":"invoke","command":"x","args":{broken})",
      R"({"kind":"invoke","command":7,"args":{}})",
      R"({"kind":"invoke","command":"x","args":{}} trailing)",
      R"({"kind":"reveal","paths":"/a"})",
      R"({"kind":"reveal","paths":["/a",3]})",
      R"({"kind":"openFileDialog","options":{"multiple":"yes"}})",
      R"({"kind":"openFileDialog","options":{"filters":[{"extensions":["vtproj"]}]}})",
      // Not UTF-8.
      "{\"kind\":\"reveal\",\"paths\":[\"/a\xff\"]}",
  };
  for (const char* text : kMalformed) {
    auto parsed = shell::parse_bridge_request(text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << text;
    EXPECT_FALSE(std::get<std::string>(parsed).empty()) << text;
  }
}

// The page's text is read only within its bounds; at them it is read whole.
TEST(BridgeProtocol, RefusesTextsBeyondItsBounds) {
  const auto invoke_with = [](const std::string& args) {
    return R"({"kind":"invoke","command":"c","args":)" + args + "}";
  };
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // The message with an empty path, measured to learn how many bytes the envelope takes.
  const std::string frame = invoke_with(R"({"filePath":""})");
  // Pads the path so that the whole message has exactly the given size: each added 'a' is one
  // byte. The size must not be below that of the frame, or the unsigned subtraction wraps round.
  const auto of_size = [&](std::size_t size) {
    return invoke_with(R"({"filePath":")" + std::string(size - frame.size(), 'a') + R"("})");
  };
  struct Case {
    std::string name;
    std::string text;
    bool accepted;
  };
  // Depth counts the envelope object too, so arguments nested to the maximum less one just fit.
  // The 100000 unclosed brackets must be refused for their depth, not for the missing ends, which
  // requires the depth to be measured before a full parse reports the syntax. In the last case
  // only one array is really open; the other brackets are characters of a string.
  const Case cases[] = {
      {"largest", of_size(shell::kMaxBridgeMessageBytes), true},
      {"one byte too large", of_size(shell::kMaxBridgeMessageBytes + 1), false},
      // The envelope is one level, the arguments the rest.
      {"deepest", invoke_with(nested(shell::kMaxBridgeMessageDepth - 1)), true},
      {"one level too deep", invoke_with(nested(shell::kMaxBridgeMessageDepth)), false},
      {"too deep and broken", invoke_with(std::string(100000, '[')), false},
      // Brackets inside strings, escaped quotes among them, are text.
      {"brackets in strings", invoke_with(R"(["\"[[[[)" + std::string(100, '{') + R"("])"), true},
  };
  for (const Case& c : cases) {
    auto parsed = shell::parse_bridge_request(c.text);
    EXPECT_EQ(std::holds_alternative<BridgeRequest>(parsed), c.accepted) << c.name;
    if (const auto* problem = std::get_if<std::string>(&parsed)) {
      // The refusal has to name the bound that was hit: the size case speaks of MiB, the depth
      // cases of levels.
      EXPECT_NE(problem->find(c.name.starts_with("one byte") ? "MiB" : "levels"), std::string::npos)
          << c.name << ": " << *problem;
    }
  }
}

TEST(BridgeProtocol, EventNamesUseTheAllowedCharactersOnly) {
  for (const char* name : {"menu-open", "menu-about", "a/b:c_d", "X9"}) {
    EXPECT_TRUE(shell::is_valid_event_name(name)) << name;
  }
  // The dot, the space, both kinds of quote and non-ASCII letters are outside the allowed set, and
  // an empty name is refused as well.
  for (const char* name : {"", "menu open", "menu.open", "menu-ö", "a\"b", "a'b"}) {
    EXPECT_FALSE(shell::is_valid_event_name(name)) << name;
  }
}

// The delivery script is evaluated in the page: whatever a file name holds,
// it must stay one string argument.
TEST(BridgeProtocol, DeliveryScriptCarriesHostileStringsAsJsonArguments) {
  // Combines what could end a script string early: a double and a single quote, a closing
  // parenthesis with a statement after it, a backslash, a newline and U+2028, which older
  // JavaScript treats as a line end. The lone 0xff byte is not valid UTF-8.
  const std::string path = "/tmp/a\"b');alert(1);//\\\n\xe2\x80\xa8z \xff.vtproj";
  const std::string payload =
      shell::drag_drop_payload("drop", std::vector<std::string>{path}, {3, 4});
  const std::string script = shell::delivery_script("tok", shell::Delivery::DragDrop, "", payload);

  // The script tests that the receiver exists before calling it, so running it in a page that has
  // not defined the function does nothing.
  const std::string prefix = "window.__appShellReceive&&window.__appShellReceive(";
  ASSERT_EQ(script.rfind(prefix, 0), 0u);
  ASSERT_EQ(script.substr(script.size() - 2), ");");
  // Cuts off the call's prefix and its closing ");" and reads the rest as a JSON array. If any
  // character of the path had ended its string early, the parse would throw or the count of four
  // would not hold.
  const auto arguments =
      nlohmann::json::parse("[" + script.substr(prefix.size(), script.size() - prefix.size() - 2) + "]");
  ASSERT_EQ(arguments.size(), 4u);
  EXPECT_EQ(arguments[0], "tok");
  EXPECT_EQ(arguments[1], "drag-drop");
  // The payload travels as a string that itself holds JSON, so it is decoded a second time here;
  // the path has therefore been escaped twice.
  const auto delivered = nlohmann::json::parse(arguments[3].get<std::string>());
  EXPECT_EQ(delivered["type"], "drop");
  // The byte that is not UTF-8 is replaced; everything else arrives as sent.
  EXPECT_EQ(delivered["paths"][0], "/tmp/a\"b');alert(1);//\\\n\xe2\x80\xa8z \xef\xbf\xbd.vtproj");
  EXPECT_EQ(delivered["position"], (nlohmann::json{{"x", 3.0}, {"y", 4.0}}));
}

// No selection and an empty selection both give null. Otherwise the mode decides the shape:
// multiple selection gives an array, single selection a bare string.
TEST(BridgeProtocol, DialogResultsFollowTheSelectionMode) {
  const std::vector<std::string> two{"/a.vtproj", "/b.vtproj"};
  EXPECT_EQ(shell::dialog_result_json(std::nullopt, true), "null");
  EXPECT_EQ(shell::dialog_result_json(std::vector<std::string>{}, true), "null");
  EXPECT_EQ(shell::dialog_result_json(two, true), R"(["/a.vtproj","/b.vtproj"])");
  EXPECT_EQ(shell::dialog_result_json(std::vector<std::string>{"/a.vtproj"}, false), R"("/a.vtproj")");
}

}  // namespace
