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
    if (!item.is_string()) return std::string(what) + " must be a list of strings";
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::variant<BridgeRequest, std::string> parse_request(const std::string& kind, const json& message) {
  if (kind == "ready") return ReadyMessage{};
  if (kind == "invoke") {
    auto command = message.find("command");
    auto args = message.find("args");
    if (command == message.end() || !command->is_string()) return "the command name must be a string";
    if (args == message.end() || !args->is_string() || !is_json(args->get_ref<const std::string&>())) {
      return "the arguments must be JSON text";
    }
    return InvokeMessage{command->get<std::string>(), args->get<std::string>()};
  }
  if (kind == "openFileDialog") {
    const json options = message.value("options", json::object());
    if (!options.is_object()) return "the dialog options must be an object";
    OpenFileDialogMessage dialog;
    const json multiple = options.value("multiple", json(false));
    if (!multiple.is_boolean()) return "\"multiple\" must be true or false";
    dialog.options.multiple = multiple.get<bool>();
    const json filters = options.value("filters", json::array());
    if (!filters.is_array()) return "\"filters\" must be a list";
    for (const json& filter : filters) {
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
    auto paths = string_list(message.value("paths", json()), "the paths to reveal");
    if (auto* problem = std::get_if<std::string>(&paths)) return *problem;
    return RevealMessage{std::get<std::vector<std::string>>(paths)};
  }
  if (kind == "takeOpenedFiles") return TakeOpenedFilesMessage{};
  return "unknown bridge request \"" + kind + "\"";
}

}  // namespace

std::variant<BridgeMessage, std::string> parse_bridge_message(std::string_view json_text) {
  const json message = json::parse(json_text, nullptr, false);
  if (!message.is_object()) return std::string("a bridge message must be a JSON object");
  const json kind = message.value("kind", json());
  if (!kind.is_string()) return std::string("a bridge message needs a kind");
  BridgeMessage out;
  const json token = message.value("token", json(""));
  if (!token.is_string()) return std::string("the page token must be a string");
  out.token = token.get<std::string>();
  auto request = parse_request(kind.get<std::string>(), message);
  if (auto* problem = std::get_if<std::string>(&request)) return *problem;
  out.request = std::move(std::get<BridgeRequest>(request));
  return out;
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
  return "window.__appShellReceive&&window.__appShellReceive(" + encode(std::string(token)) +
         "," + encode(kind) + "," + encode(std::string(name)) + "," +
         encode(std::string(payload_json)) + ");";
}

std::string drag_drop_payload(std::string_view type,
                              const std::optional<std::vector<std::string>>& paths,
                              DropPosition position) {
  json payload = json::object();
  payload["type"] = std::string(type);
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
  if (!paths || paths->empty()) return "null";
  if (!multiple) return encode(paths->front());
  return encode(*paths);
}

}  // namespace shell
