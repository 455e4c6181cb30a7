/*
 * Walks the menu tree depth first and stops at the first problem, whose text passes back up the
 * recursion unchanged. All levels share one id set, so an id repeated in different submenus is
 * found.
 */
#include "shell/menu.h"

#include <set>

namespace shell {
namespace {

std::optional<std::string> check_entries(const std::vector<MenuEntry>& entries,
                                         std::set<std::string>& ids) {
  for (const MenuEntry& entry : entries) {
    if (const auto* item = std::get_if<MenuItem>(&entry)) {
      if (item->id.empty()) return "a menu item has no id";
      if (item->label.empty()) return "menu item \"" + item->id + "\" has no label";
      if (!ids.insert(item->id).second) return "menu id \"" + item->id + "\" is used twice";
    } else if (const auto* submenu = std::get_if<Submenu>(&entry)) {
      if (submenu->label.empty()) return "a submenu has no label";
      if (auto problem = check_entries(submenu->entries, ids)) return problem;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> validate_menu(const MenuBar& menu) {
  std::set<std::string> ids;
  // Wrapped as entries so that top-level submenus get the same label check as nested ones.
  std::vector<MenuEntry> top(menu.submenus.begin(), menu.submenus.end());
  return check_entries(top, ids);
}

}  // namespace shell
