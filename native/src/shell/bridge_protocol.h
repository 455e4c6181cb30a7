// The messages between the injected page script (bridge.js) and the shell.
// The page's half writes each request as one JSON text, a call's arguments
// inside it as a JSON value; the shell's half posts that text unread, with
// the page session's token beside it. The shell answers a call with JSON text
// or a rejection text, and delivers events by calling the page's receiver
// with JSON-encoded arguments only.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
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
  nlohmann::json arguments;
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

// The page's text is read only within these bounds, which cap what the
// shell builds from one message (some 140 MiB at the peak for the worst text
// of this size, a list of empty objects) and how deep it nests. A real
// request holds a path or two; a batch's reveal the paths of its copies, of
// which 4 MiB holds tens of thousands.
inline constexpr std::size_t kMaxBridgeMessageBytes = 4 * 1024 * 1024;
inline constexpr int kMaxBridgeMessageDepth = 32;

// Reads the page's JSON text. Returns the request, or a text saying why it
// cannot be taken.
std::variant<BridgeRequest, std::string> parse_bridge_request(std::string_view json_text);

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
