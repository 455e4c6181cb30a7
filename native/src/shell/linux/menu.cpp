// The menu bar as a GMenu model with one application action per item.
#include "shell/accelerator.h"
#include "shell/linux/linux_app.h"

namespace shell::linux_backend {
namespace {

// What one menu action needs when it is activated. The signal connection owns it, and
// free_item_action deletes it when that connection goes away with its action.
struct ItemAction {
  LinuxApp* app;
  std::string id;
};

void on_item_activated(GSimpleAction*, GVariant*, gpointer data) {
  auto* item = static_cast<ItemAction*>(data);
  item->app->choose_menu_item(item->id);
}

void free_item_action(gpointer data, GClosure*) { delete static_cast<ItemAction*>(data); }

class MenuBuilder {
 public:
  MenuBuilder(LinuxApp& app, std::map<std::string, std::string>& actions)
      : app_(app), actions_(actions) {}

  // Separators split a GTK menu into sections.
  std::optional<std::string> fill(GMenu* menu, const std::vector<MenuEntry>& entries) {
    // Entries gather in the current section until a separator or the end of the list closes it.
    // The entries A, separator, B, C become two sections, [A] and [B, C]. A submenu is filled by
    // the same method, so nesting may go to any depth.
    GMenu* section = g_menu_new();
    for (const MenuEntry& entry : entries) {
      if (std::holds_alternative<MenuSeparator>(entry)) {
        close_section(menu, section);
        section = g_menu_new();
      } else if (const auto* submenu = std::get_if<Submenu>(&entry)) {
        GMenu* inner = g_menu_new();
        auto problem = fill(inner, submenu->entries);
        g_menu_append_submenu(section, submenu->label.c_str(), G_MENU_MODEL(inner));
        g_object_unref(inner);
        // The inner menu is already attached to the section, so releasing the section here lets go
        // of both. The error text then passes up unchanged through every level.
        if (problem) {
          g_object_unref(section);
          return problem;
        }
      } else if (auto problem = add_item(section, std::get<MenuItem>(entry))) {
        g_object_unref(section);
        return problem;
      }
    }
    close_section(menu, section);
    return std::nullopt;
  }

 private:
  // Takes over the caller's reference to the section, which must not be used afterwards. An empty
  // section is dropped, so leading, trailing or doubled separators leave no blank group.
  static void close_section(GMenu* menu, GMenu* section) {
    if (g_menu_model_get_n_items(G_MENU_MODEL(section)) > 0) {
      g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
    }
    g_object_unref(section);
  }

  std::optional<std::string> add_item(GMenu* section, const MenuItem& item) {
    std::vector<std::string> accels;
    // The accelerator is checked before anything is registered, so a refused item leaves no action
    // of its own behind.
    if (item.accelerator) {
      auto translated = to_gtk_accelerators(*item.accelerator);
      guint key = 0;
      GdkModifierType modifiers{};
      if (!translated || !gtk_accelerator_parse(translated->front().c_str(), &key, &modifiers)) {
        return "menu item \"" + item.id + "\": unusable accelerator \"" + *item.accelerator + "\"";
      }
      accels = std::move(*translated);
    }
    // The map's size numbers the actions: menu-item-0, then menu-item-1. Names stay unique because
    // the map only grows while a menu is built, and an item's id never has to be a valid action
    // name.
    const std::string name = "menu-item-" + std::to_string(actions_.size());
    GSimpleAction* action = g_simple_action_new(name.c_str(), nullptr);
    g_simple_action_set_enabled(action, item.enabled);
    g_signal_connect_data(action, "activate", G_CALLBACK(on_item_activated),
                          new ItemAction{&app_, item.id}, free_item_action, GConnectFlags{});
    g_action_map_add_action(G_ACTION_MAP(app_.gtk_app()), G_ACTION(action));
    g_object_unref(action);
    // This record is how the next install_menu finds the action to remove.
    actions_[name] = item.id;

    const std::string detailed = "app." + name;
    g_menu_append(section, item.label.c_str(), detailed.c_str());
    std::vector<const char*> accel_names;
    for (const std::string& accel : accels) accel_names.push_back(accel.c_str());
    // GTK reads the list up to this null, so an item without an accelerator passes an empty list.
    accel_names.push_back(nullptr);
    gtk_application_set_accels_for_action(app_.gtk_app(), detailed.c_str(), accel_names.data());
    return std::nullopt;
  }

  LinuxApp& app_;
  std::map<std::string, std::string>& actions_;
};

}  // namespace

std::optional<std::string> install_menu(LinuxApp& app, const MenuBar& menu,
                                        std::map<std::string, std::string>& actions,
                                        GMenuModel** model) {
  // The old actions go first because numbering restarts at 0 and the new menu reuses their names;
  // a shortcut left behind would trigger a new item.
  for (const auto& [name, id] : actions) {
    const std::string detailed = "app." + name;
    const char* none[] = {nullptr};
    gtk_application_set_accels_for_action(app.gtk_app(), detailed.c_str(), none);
    g_action_map_remove_action(G_ACTION_MAP(app.gtk_app()), name.c_str());
  }
  actions.clear();

  GMenu* bar = g_menu_new();
  MenuBuilder builder(app, actions);
  for (const Submenu& submenu : menu.submenus) {
    GMenu* inner = g_menu_new();
    auto problem = builder.fill(inner, submenu.entries);
    g_menu_append_submenu(bar, submenu.label.c_str(), G_MENU_MODEL(inner));
    g_object_unref(inner);
    // On failure *model stays unset and the old actions are already gone. Those added before the
    // bad item remain in the map for the next call to remove.
    if (problem) {
      g_object_unref(bar);
      return problem;
    }
  }
  *model = G_MENU_MODEL(bar);
  return std::nullopt;
}

}  // namespace shell::linux_backend
