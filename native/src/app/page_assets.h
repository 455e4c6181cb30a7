// The page's built files; the definition is generated from dist/ at build time.
#pragma once

#include "shell/assets.h"

namespace app {

const shell::AssetTable& page_assets();

}  // namespace app
