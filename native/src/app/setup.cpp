#include "app/setup.h"

#include "app/app_menu.h"
#include "app/commands.h"
#include "app/quit_question.h"
#include "vtproj/catalogue/messages.h"
#include "vtproj/files/executable_resource_locator.h"

namespace app {

std::optional<std::string> setup(shell::App& app) {
  // The catalogue lies among the resources beside the executable (or in the
  // installed data folder), found the same way the command line finds it.
  auto loaded = vtproj::load_messages(vtproj::ExecutableResourceLocator());
  if (auto* failure = std::get_if<std::string>(&loaded)) return *failure;
  app.manage(std::move(std::get<vtproj::Messages>(loaded)));
  install_commands(app, conversion_settings_from_environment());
  install_quit_question(app);

  if (auto failure = app.set_menu(app_menu())) return failure;
  app.on_menu_event(handle_menu_event);
  return std::nullopt;
}

}  // namespace app
