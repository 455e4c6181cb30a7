/*
 * Prepares the application at startup: loads the message catalogue, stores it in the app, then
 * installs the menu and its handler. The first failure ends the sequence and its text is returned;
 * nullopt means success.
 */
#include "lib/setup.h"

#include "lib/app_menu.h"
#include "vtproj/messages.h"

namespace app {
namespace {

// The catalogue is found through the shell's resource directory.
class ShellResourceLocator final : public vtproj::ResourceLocator {
 public:
  explicit ShellResourceLocator(const shell::App& app) : app_(app) {}
  std::variant<std::filesystem::path, std::string> resolve(
      std::string_view relative_path) const override {
    return app_.resource_path(relative_path);
  }

 private:
  // Borrowed, so the locator must not outlive the app; setup() uses it only as a temporary.
  const shell::App& app_;
};

}  // namespace

std::optional<std::string> setup(shell::App& app) {
  auto loaded = vtproj::load_messages(ShellResourceLocator(app));
  if (auto* failure = std::get_if<std::string>(&loaded)) return *failure;
  app.manage(std::move(std::get<vtproj::Messages>(loaded)));

  if (auto failure = app.set_menu(app_menu())) return failure;
  app.on_menu_event(handle_menu_event);
  return std::nullopt;
}

}  // namespace app
