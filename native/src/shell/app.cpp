// The checks and the routing that the application object does on every
// platform, before and around its backend's *_impl methods.
#include <iterator>
#include <utility>

#include "shell/bridge_protocol.h"
#include "shell/shell.h"

namespace shell {

// The name is checked before the payload, and emit_impl() runs only when both pass; a returned
// text is the reason for a refusal.
std::optional<std::string> App::emit(std::string_view event, std::string_view payload_json) {
  if (!is_valid_event_name(event)) {
    return "invalid event name \"" + std::string(event) +
           "\": use letters, digits, \"-\", \"/\", \":\" and \"_\"";
  }
  if (!is_json(payload_json)) return std::string("the event payload is not JSON");
  return emit_impl(event, payload_json);
}

std::optional<std::string> App::set_menu(const MenuBar& menu) {
  if (auto problem = validate_menu(menu)) return problem;
  return set_menu_impl(menu);
}

void App::choose_menu_item(std::string_view id) {
  if (menu_handler_) menu_handler_(*this, id);
}

// An empty list returns early, so no notice goes out when there is nothing to take.
void App::open_files(std::vector<std::string> paths) {
  if (paths.empty()) return;
  opened_files_.insert(opened_files_.end(), std::make_move_iterator(paths.begin()),
                       std::make_move_iterator(paths.end()));
  // The paths are stored before this call, so a page that reacts by asking for them finds them in
  // the list.
  announce_opened_files_impl();
}

void App::notify_stopping() {
  for (const Task& handler : std::exchange(stopping_handlers_, {})) handler();
}

// Empties the list as it hands it over: a second call gets an empty list until more files arrive.
std::vector<std::string> App::take_opened_files() { return std::exchange(opened_files_, {}); }

}  // namespace shell
