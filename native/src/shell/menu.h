// The menu bar as data: the program describes it, the backend builds it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace shell {

class App;

struct MenuItem {
  std::string id;
  std::string label;
  bool enabled = true;
  // Portable form, e.g. "CmdOrCtrl+Q" or "Cmd+W"; see accelerator.h.
  std::optional<std::string> accelerator;
};

struct MenuSeparator {};

struct Submenu;
using MenuEntry = std::variant<MenuItem, MenuSeparator, Submenu>;

struct Submenu {
  std::string id;
  std::string label;
  std::vector<MenuEntry> entries;
};

struct MenuBar {
  std::vector<Submenu> submenus;
};

using MenuHandler = std::function<void(App&, std::string_view item_id)>;

// Checks what every backend needs of a menu: labels present, item ids present
// and unique. Returns the first problem found. Accelerators are checked by the
// backend that translates them.
std::optional<std::string> validate_menu(const MenuBar& menu);

}  // namespace shell
