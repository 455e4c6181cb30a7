#include "app/app_context.h"

#include "app/page_assets.h"

namespace app {

shell::Context build_app_context() {
  shell::Context context;
  context.identity = {std::string(kProductName), VTPROJ_VERSION, std::string(kIdentifier),
                      std::string(kIdentifier)};
  context.windows.push_back(shell::WindowConfig{
      .label = std::string(kMainWindow),
      .title = std::string(kProductName),
      .page = "index.html",
      .width = 800,
      .height = 600,
      // The page stays readable down to this size and scrolls below its own.
      .min_width = 520,
      .min_height = 420,
      .resizable = true,
      .file_drops = true,
  });
  context.assets = &page_assets();
#ifdef VTPROJ_DEV_SERVER_URL
  context.dev_server_url = VTPROJ_DEV_SERVER_URL;
#endif
  return context;
}

}  // namespace app
