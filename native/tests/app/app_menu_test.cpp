#include "app/app_menu.h"

#include <gtest/gtest.h>

#include "support/fake_app.h"

namespace {

using shell::MenuItem;
using test_support::FakeApp;

// The menu and the handler agree: every item of the bar, chosen with the
// window open, does exactly one thing (an event, a close request or the end
// of the program). Which item does what is the next test's table; the real
// window's menu test clicks them.
TEST(AppMenu, EveryItemOfTheBarIsHandled) {
  const shell::MenuBar menu = app::app_menu();
  ASSERT_FALSE(shell::validate_menu(menu).has_value());
  int items = 0;
  for (const shell::Submenu& submenu : menu.submenus) {
    for (const shell::MenuEntry& entry : submenu.entries) {
      const auto* item = std::get_if<MenuItem>(&entry);
      if (!item) continue;
      ++items;
      FakeApp app;
      app.windows.emplace_back("main");
      app::handle_menu_event(app, item->id);
      const std::size_t actions =
          app.emitted.size() + app.windows[0].close_requests + app.exit_statuses.size();
      EXPECT_EQ(actions, 1u) << item->id;
    }
  }
  EXPECT_GT(items, 0);
}

struct MenuCase {
  const char* id;
  bool has_window;
  std::vector<std::pair<std::string, std::string>> emitted;
  int close_requests;
  std::vector<int> exit_statuses;
};

TEST(AppMenu, HandlerActsOnTheFourIdsOnly) {
  const std::vector<MenuCase> cases = {
      {"open", true, {{"menu-open", "null"}}, 0, {}},
      {"about", true, {{"menu-about", "null"}}, 0, {}},
      {"close_window", true, {}, 1, {}},
      {"quit", true, {}, 0, {0}},
      {"quit", false, {}, 0, {0}},
      {"open", false, {}, 0, {}},
      {"about", false, {}, 0, {}},
      {"close_window", false, {}, 0, {}},
      {"Open", true, {}, 0, {}},
      {"close-window", true, {}, 0, {}},
      {"", true, {}, 0, {}},
  };
  for (const MenuCase& c : cases) {
    FakeApp app;
    if (c.has_window) app.windows.emplace_back("main");
    app::handle_menu_event(app, c.id);
    EXPECT_EQ(app.emitted, c.emitted) << c.id << " window=" << c.has_window;
    EXPECT_EQ(c.has_window ? app.windows[0].close_requests : 0, c.close_requests) << c.id;
    EXPECT_EQ(app.exit_statuses, c.exit_statuses) << c.id;
  }
}

TEST(AppMenu, HandlerLooksForTheMainWindowByLabel) {
  FakeApp app;
  app.windows.emplace_back("other");
  app::handle_menu_event(app, "close_window");
  app::handle_menu_event(app, "open");
  EXPECT_EQ(app.windows[0].close_requests, 0);
  EXPECT_TRUE(app.emitted.empty());
}

TEST(AppMenu, HandlerIgnoresAFailedEmit) {
  FakeApp app;
  app.windows.emplace_back("main");
  app.fail_emits = true;
  EXPECT_NO_THROW(app::handle_menu_event(app, "about"));
  EXPECT_EQ(app.emitted.size(), 1u);
}

}  // namespace
