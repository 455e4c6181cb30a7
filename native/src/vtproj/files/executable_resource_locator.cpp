#include "vtproj/files/executable_resource_locator.h"

#include <system_error>
#include <vector>

namespace vtproj {

// The install layout's folders relative to the prefix (GNUInstallDirs), set
// by the build: e.g. "bin" and "share/vantreel-project-downgrade-tool".
#ifndef VTPROJ_INSTALL_BINDIR
#define VTPROJ_INSTALL_BINDIR "bin"
#endif
#ifndef VTPROJ_INSTALL_DATADIR
#define VTPROJ_INSTALL_DATADIR "share/vantreel-project-downgrade-tool"
#endif

std::filesystem::path resource_dir_for_executable(const std::filesystem::path& executable) {
  const std::filesystem::path dir = executable.parent_path();
  // Walk up the binary folder's components; what remains is the prefix.
  std::filesystem::path prefix = dir;
  const std::filesystem::path bindir(VTPROJ_INSTALL_BINDIR);
  std::vector<std::filesystem::path> parts(bindir.begin(), bindir.end());
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    if (prefix.filename() != *part) return dir;
    prefix = prefix.parent_path();
  }
  return prefix / VTPROJ_INSTALL_DATADIR;
}

std::variant<std::filesystem::path, std::string> ExecutableResourceLocator::resolve(
    std::string_view relative_path) const {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "cannot find the running executable: " + error.message();
  return resource_dir_for_executable(executable) / relative_path;
}

}  // namespace vtproj
