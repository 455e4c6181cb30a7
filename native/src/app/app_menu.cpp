#include "app/app_menu.h"

#include "app/app_context.h"
#include "app/quit_question.h"

namespace app {

shell::MenuBar app_menu() {
  using shell::MenuItem;
  shell::Submenu application{"application", std::string(kProductName), {}};
  application.entries.emplace_back(MenuItem{"about", "About", true, std::nullopt});
  application.entries.emplace_back(shell::MenuSeparator{});
  application.entries.emplace_back(MenuItem{"quit", "Quit", true, "CmdOrCtrl+Q"});

  shell::Submenu file{"file", "File", {}};
  file.entries.emplace_back(MenuItem{"open", "Open...", true, "CmdOrCtrl+O"});
  file.entries.emplace_back(MenuItem{"close_window", "Close Window", true, "Cmd+W"});

  return shell::MenuBar{{std::move(application), std::move(file)}};
}

void handle_menu_event(shell::App& app, std::string_view item_id) {
  if (item_id == "quit") return quit_asking(app);
  std::string_view event;
  if (item_id == "open") {
    event = kMenuOpenEvent;
  } else if (item_id == "about") {
    event = kMenuAboutEvent;
  } else if (item_id != "close_window") {
    return;
  }
  shell::Window* main_window = app.window(kMainWindow);
  if (!main_window) return;
  if (event.empty()) {
    main_window->close();
  } else {
    (void)app.emit(event, "null");
  }
}

}  // namespace app
