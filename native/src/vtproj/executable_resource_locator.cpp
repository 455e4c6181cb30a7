/*
 * Builds resource paths from the running executable's location, read from /proc/self/exe, so the
 * working directory does not matter.
 */
#include "vtproj/executable_resource_locator.h"

#include <system_error>

namespace vtproj {

std::filesystem::path resource_dir_for_executable(const std::filesystem::path& executable) {
  const std::filesystem::path dir = executable.parent_path();
  // An executable at /usr/bin/x looks under /usr/share; one in a folder not named "bin" looks
  // beside itself.
  if (dir.filename() == "bin") {
    return dir.parent_path() / "share" / "vantreel-project-downgrade-tool";
  }
  return dir;
}

std::variant<std::filesystem::path, std::string> ExecutableResourceLocator::resolve(
    std::string_view relative_path) const {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "cannot find the running executable: " + error.message();
  return resource_dir_for_executable(executable) / relative_path;
}

}  // namespace vtproj
