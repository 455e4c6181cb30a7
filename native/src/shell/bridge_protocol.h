// The messages between the injected page script (bridge.js) and the shell.
// The page posts one JSON text per message; the shell answers a call with
// JSON text or a rejection text, and delivers events by calling the page's
// receiver with JSON-encoded arguments only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace shell {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct DialogOptions {
  std::vector<FileFilter> filters;
  bool multiple = false;
};

struct ReadyMessage {};
struct InvokeMessage {
  std::string command;
  std::string arguments_json;
};
struct OpenFileDialogMessage {
  DialogOptions options;
};
struct RevealMessage {
  std::vector<std::string> paths;
};
// The page takes the files handed to the program, once it listens for drops.
struct TakeOpenedFilesMessage {};

using BridgeRequest = std::variant<ReadyMessage, InvokeMessage, OpenFileDialogMessage, RevealMessage,
                                   TakeOpenedFilesMessage>;

struct BridgeMessage {
  std::string token;  // empty for "ready", which asks for one
  BridgeRequest request;
};

// Returns the message, or a text saying why it cannot be taken.
std::variant<BridgeMessage, std::string> parse_bridge_message(std::string_view json_text);

// Event names use letters, digits, "-", "/", ":" and "_".
bool is_valid_event_name(std::string_view name);

bool is_json(std::string_view text);

// What the page's receiver gets: "event" (name, payload), "drag-drop"
// (payload only) or "opened-files" (a notice that files wait to be taken).
enum class Delivery { Event, DragDrop, OpenedFiles };

// A script calling the page's receiver; every string in it is JSON-encoded.
std::string delivery_script(std::string_view token, Delivery delivery, std::string_view name,
                            std::string_view payload_json);

struct DropPosition {
  double x = 0;
  double y = 0;
};

// {"type":...,"paths":[...],"position":{"x":..,"y":..}}; paths only when given.
std::string drag_drop_payload(std::string_view type,
                              const std::optional<std::vector<std::string>>& paths,
                              DropPosition position);

// Files handed to the program, as the page takes them: a "drop" of those
// paths, or null when none wait.
std::string opened_files_payload(const std::vector<std::string>& paths);

// null when cancelled; a list, or with single selection the one path.
std::string dialog_result_json(const std::optional<std::vector<std::string>>& paths,
                               bool multiple);

}  // namespace shell
