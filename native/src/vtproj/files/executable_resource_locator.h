// Finds the application's resources relative to the running executable.
#pragma once

#include "vtproj/catalogue/messages.h"

namespace vtproj {

// In the build tree the resources sit beside the executable
// (<dir>/resources/...); an installed executable in <prefix>/<bindir> finds
// them in <prefix>/<datadir>/vantreel-project-downgrade-tool (the folders the
// build was configured with). Only the path is built; the file is not looked
// at.
class ExecutableResourceLocator : public ResourceLocator {
 public:
  std::variant<std::filesystem::path, std::string> resolve(
      std::string_view relative_path) const override;
};

// The folder that holds "resources/", given the executable's own path.
std::filesystem::path resource_dir_for_executable(const std::filesystem::path& executable);

}  // namespace vtproj
