// The application object's own checks, which every backend gets.
#include <gtest/gtest.h>

#include "shell/shell.h"
#include "support/fake_app.h"

namespace {

using shell::MenuItem;
using shell::Submenu;
using test_support::FakeApp;

// Names are refused when empty or when they hold a space, a quote or a non-ASCII letter; payloads
// when they are not exactly one JSON value, so "null null" fails. The menu-open rows pair a good
// name with bad payloads to show that each check works alone.
TEST(App, EmitPassesOnlyNamedEventsWithJsonPayloads) {
  struct Case {
    const char* event;
    const char* payload;
    bool sent;
  };
  const Case cases[] = {
      {"menu-open", "null", true},
      {"a/b:c_d-9", R"({"x":[1,"y"]})", true},
      {"", "null", false},
      {"menu open", "null", false},
      {"menu-ö", "null", false},
      {"a\"b", "null", false},
      {"menu-open", "", false},
      {"menu-open", "{broken", false},
      {"menu-open", "null null", false},
  };
  for (const Case& c : cases) {
    FakeApp app;
    const auto problem = app.emit(c.event, c.payload);
    EXPECT_EQ(!problem.has_value(), c.sent) << c.event << " " << c.payload;
    // A refused event must not reach the backend at all, so the fake's list stays empty.
    EXPECT_EQ(app.emitted.size(), c.sent ? 1u : 0u) << c.event << " " << c.payload;
  }
}

// A refused menu must come with a text naming the problem and must leave nothing installed. Ids
// have to be unique across nesting levels: "open" in File clashes with "open" in its submenu More.
TEST(App, SetMenuInstallsOnlyAValidMenu) {
  // Wraps the entries in one well-formed File submenu, so that only the entries can be at fault.
  const auto menu_of = [](std::vector<shell::MenuEntry> entries) {
    return shell::MenuBar{{Submenu{"file", "File", std::move(entries)}}};
  };
  struct Case {
    const char* name;
    shell::MenuBar menu;
    const char* problem;  // nullptr: installed
  };
  const Case cases[] = {
      {"valid", menu_of({MenuItem{"open", "Open...", true, "CmdOrCtrl+O"}, shell::MenuSeparator{}}), nullptr},
      {"an item without id", menu_of({MenuItem{"", "Open...", true, std::nullopt}}), "no id"},
      {"an item without label", menu_of({MenuItem{"open", "", true, std::nullopt}}), "no label"},
      {"a repeated id in a submenu",
       menu_of({MenuItem{"open", "Open", true, std::nullopt},
                Submenu{"more", "More", {MenuItem{"open", "Open again", true, std::nullopt}}}}),
       "used twice"},
      {"a submenu without label", shell::MenuBar{{Submenu{"file", "", {}}}}, "no label"},
  };
  for (const Case& c : cases) {
    FakeApp app;
    const auto problem = app.set_menu(c.menu);
    if (c.problem) {
      // Stops here if no problem came back, because the next line dereferences it.
      ASSERT_TRUE(problem.has_value()) << c.name;
      EXPECT_NE(problem->find(c.problem), std::string::npos) << c.name << ": " << *problem;
      EXPECT_FALSE(app.installed_menu.has_value()) << c.name;
    } else {
      // The streamed text is evaluated only when the expectation fails, which is exactly when
      // there is a problem to dereference.
      EXPECT_FALSE(problem.has_value()) << c.name << ": " << *problem;
      EXPECT_TRUE(app.installed_menu.has_value()) << c.name;
    }
  }
}

TEST(App, AChosenMenuItemReachesTheHandler) {
  FakeApp app;
  app.choose_menu_item("open");  // no handler yet: nothing happens
  std::vector<std::string> chosen;
  app.on_menu_event([&chosen](shell::App&, std::string_view id) { chosen.emplace_back(id); });
  app.choose_menu_item("open");
  app.choose_menu_item("quit");
  // The choice made before the handler was set is neither queued nor replayed: only the two later
  // ids arrive, in order.
  EXPECT_EQ(chosen, (std::vector<std::string>{"open", "quit"}));
}

}  // namespace
