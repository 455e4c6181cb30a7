/*
 * Turns the page's JSON text into a typed request, and turns events, file lists and dialog results
 * into text for the page. Incoming text passes a size check, a nesting scan, the parser and then
 * the checks on its kind's fields; the first failure comes back as a text in the variant's other
 * alternative. On the way out, values that come from elsewhere go through encode(), so they arrive
 * as JSON literals and cannot end a string or add code to a script.
 */
#include "shell/bridge_protocol.h"

#include <nlohmann/json.hpp>

namespace shell {
namespace {

using nlohmann::json;

// Paths are bytes on Linux: a name that is not UTF-8 must not make the
// encoder throw, so invalid sequences become U+FFFD.
std::string encode(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::variant<std::vector<std::string>, std::string> string_list(const json& value,
                                                                std::string_view what) {
  if (!value.is_array()) return std::string(what) + " must be a list of strings";
  std::vector<std::string> out;
  for (const json& item : value) {
    // One item of another type refuses the whole list; an empty list passes.
    if (!item.is_string()) return std::string(what) + " must be a list of strings";
    out.push_back(item.get<std::string>());
  }
  return out;
}

// True when arrays and objects in `text` nest more than `limit` deep. Exact
// for JSON text, and for the part of any other text that a parser reads
// before it fails, which is all it builds.
bool nests_deeper_than(std::string_view text, int limit) {
  // Brackets inside strings do not count: ["[[",{}] reaches depth 2, one for the list and one for
  // the object.
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Counted before the comparison: with a limit of 32, the 32nd level passes and the 33rd ends
      // the scan.
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

std::variant<BridgeRequest, std::string> parse_request(const std::string& kind, json& message) {
  if (kind == "ready") return ReadyMessage{};
  if (kind == "invoke") {
    auto command = message.find("command");
    auto args = message.find("args");
    if (command == message.end() || !command->is_string()) return "the command name must be a string";
    // Only a missing "args" is refused; null or any other JSON value goes on to the command as it
    // is.
    if (args == message.end()) return "the call has no arguments";
    return InvokeMessage{command->get<std::string>(), std::move(*args)};
  }
  if (kind == "openFileDialog") {
    // A missing key takes the default given here, so a request without options asks for one file
    // with no filters. A key that is present with the wrong type, null included, is refused.
    const json options = message.value("options", json::object());
    if (!options.is_object()) return "the dialog options must be an object";
    OpenFileDialogMessage dialog;
    const json multiple = options.value("multiple", json(false));
    if (!multiple.is_boolean()) return "\"multiple\" must be true or false";
    dialog.options.multiple = multiple.get<bool>();
    const json filters = options.value("filters", json::array());
    if (!filters.is_array()) return "\"filters\" must be a list";
    for (const json& filter : filters) {
      // The object test comes first because value() throws on anything else. A missing name
      // becomes null and fails the string test, which also guarantees that the key read below
      // exists.
      if (!filter.is_object() || !filter.value("name", json()).is_string()) {
        return "each filter needs a name and a list of extensions";
      }
      auto extensions = string_list(filter.value("extensions", json()), "a filter's extensions");
      if (auto* problem = std::get_if<std::string>(&extensions)) return *problem;
      dialog.options.filters.push_back(
          {filter["name"].get<std::string>(), std::get<std::vector<std::string>>(extensions)});
    }
    return dialog;
  }
  if (kind == "reveal") {
    // Missing paths become null and are refused as not being a list. An empty list passes here and
    // is refused by BridgeRouter::route().
    auto paths = string_list(message.value("paths", json()), "the paths to reveal");
    if (auto* problem = std::get_if<std::string>(&paths)) return *problem;
    return RevealMessage{std::get<std::vector<std::string>>(paths)};
  }
  if (kind == "takeOpenedFiles") return TakeOpenedFilesMessage{};
  return "unknown bridge request \"" + kind + "\"";
}

}  // namespace

std::variant<BridgeRequest, std::string> parse_bridge_request(std::string_view json_text) {
  if (json_text.size() > kMaxBridgeMessageBytes) {
    return "a bridge message must not be larger than " +
           std::to_string(kMaxBridgeMessageBytes / (1024 * 1024)) + " MiB";
  }
  // Scanned before parsing, so that text nested too deeply is turned away before any value is
  // built from it.
  if (nests_deeper_than(json_text, kMaxBridgeMessageDepth)) {
    return "a bridge message must not nest more than " + std::to_string(kMaxBridgeMessageDepth) +
           " levels deep";
  }
  // With exceptions off, malformed text gives a discarded value, which is not an object and so is
  // refused by the next line.
  json message = json::parse(json_text, nullptr, false);
  if (!message.is_object()) return std::string("a bridge message must be a JSON object");
  const json kind = message.value("kind", json());
  if (!kind.is_string()) return std::string("a bridge message needs a kind");
  return parse_request(kind.get<std::string>(), message);
}

bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '/' || c == ':' || c == '_';
    if (!allowed) return false;
  }
  return true;
}

bool is_json(std::string_view text) { return json::accept(text); }

std::string delivery_script(std::string_view token, Delivery delivery, std::string_view name,
                            std::string_view payload_json) {
  const char* kind = delivery == Delivery::Event      ? "event"
                     : delivery == Delivery::DragDrop ? "drag-drop"
                                                      : "opened-files";
  // The && makes the script do nothing in a page without a receiver. The payload is already JSON
  // and is encoded again as a string: {"a":1} is passed as "{\"a\":1}", so the receiver gets text,
  // not an object.
  return "window.__appShellReceive&&window.__appShellReceive(" + encode(std::string(token)) +
         "," + encode(kind) + "," + encode(std::string(name)) + "," +
         encode(std::string(payload_json)) + ");";
}

std::string drag_drop_payload(std::string_view type,
                              const std::optional<std::vector<std::string>>& paths,
                              DropPosition position) {
  json payload = json::object();
  payload["type"] = std::string(type);
  // No list leaves the key out, while an empty list is written as [].
  if (paths) payload["paths"] = *paths;
  payload["position"] = {{"x", position.x}, {"y", position.y}};
  return encode(payload);
}

std::string opened_files_payload(const std::vector<std::string>& paths) {
  if (paths.empty()) return "null";
  return drag_drop_payload("drop", paths, DropPosition{});
}

std::string dialog_result_json(const std::optional<std::vector<std::string>>& paths,
                               bool multiple) {
  // An empty selection counts as cancelled, which also makes front() valid below. For /a and /b,
  // single selection gives "/a" and multiple gives ["/a","/b"].
  if (!paths || paths->empty()) return "null";
  if (!multiple) return encode(paths->front());
  return encode(*paths);
}

}  // namespace shell
