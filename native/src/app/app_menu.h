// The menu bar and what its items do.
#pragma once

#include <string_view>

#include "app/page_contract.h"
#include "shell/shell.h"

namespace app {

inline constexpr std::string_view kMenuOpenEvent = page::event::MenuOpen;
inline constexpr std::string_view kMenuAboutEvent = page::event::MenuAbout;

shell::MenuBar app_menu();

// The one handler for all items. Never fails: a missing window or a failed
// emit or close is ignored.
void handle_menu_event(shell::App& app, std::string_view item_id);

}  // namespace app
