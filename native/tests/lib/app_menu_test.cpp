/*
 * Checks the application's menu bar and what choosing its items does. One test flattens each
 * submenu into strings and compares them in order, then passes the bar to the shell's own
 * validation. The others hand an item id to the menu handler together with a FakeApp, then read
 * back the emitted events, close requests and exit statuses that the fake recorded. The handler's
 * effect depends on the id and on whether a window labelled "main" exists.
 */
#include "lib/app_menu.h"

#include <gtest/gtest.h>

#include "lib/fake_app.h"

namespace {

using shell::MenuItem;
using shell::MenuSeparator;
using test_support::FakeApp;

// Flattens an entry to id|label|on-or-off|accelerator, so a whole submenu can be compared at once.
// An absent accelerator leaves the last field empty, as in "about|About|on|". A nested submenu
// gives only its label; its entries are not visited.
std::string describe(const shell::MenuEntry& entry) {
  if (std::holds_alternative<MenuSeparator>(entry)) return "---";
  if (const auto* submenu = std::get_if<shell::Submenu>(&entry)) return "submenu " + submenu->label;
  const auto& item = std::get<MenuItem>(entry);
  return item.id + "|" + item.label + "|" + (item.enabled ? "on" : "off") + "|" +
         item.accelerator.value_or("");
}

TEST(AppMenu, HoldsExactlyTheApplicationAndFileSubmenus) {
  const shell::MenuBar menu = app::app_menu();
  // Must stop the test on a mismatch, since both submenus are indexed below.
  ASSERT_EQ(menu.submenus.size(), 2u);
  EXPECT_EQ(menu.submenus[0].label, "Vantreel 25.6.0 Project Downgrade Tool");
  EXPECT_EQ(menu.submenus[1].label, "File");

  std::vector<std::string> application, file;
  for (const auto& entry : menu.submenus[0].entries) application.push_back(describe(entry));
  for (const auto& entry : menu.submenus[1].entries) file.push_back(describe(entry));
  EXPECT_EQ(application, (std::vector<std::string>{"about|About|on|", "---", "quit|Quit|on|CmdOrCtrl+Q"}));
  EXPECT_EQ(file, (std::vector<std::string>{"open|Open...|on|CmdOrCtrl+O",
                                            "close_window|Close Window|on|Cmd+W"}));
  EXPECT_FALSE(shell::validate_menu(menu).has_value());
}

// The expected fields list everything the handler may leave behind, so an empty list or a zero
// asserts that nothing of that kind happened.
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
    // With no window there is no element 0 to read, so 0 stands in for the count.
    EXPECT_EQ(c.has_window ? app.windows[0].close_requests : 0, c.close_requests) << c.id;
    EXPECT_EQ(app.exit_statuses, c.exit_statuses) << c.id;
  }
}

// A window exists here, but under another label, so neither closing nor emitting may fall back to
// it.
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
  // The one recorded entry shows that the emit was tried and its failure swallowed, not that it
  // was skipped.
  EXPECT_EQ(app.emitted.size(), 1u);
}

}  // namespace
