#include "cli/existing_copy.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "vtproj/core/project_path.h"

namespace vtproj::cli {

std::optional<std::string> existing_copy(int folder_fd, const std::string& name,
                                         const std::string& shown_path) {
  if (name.find('\0') != std::string::npos) return std::nullopt;
  const auto file_name = split_path(name).file_name;
  const auto extension = file_name ? file_extension(*file_name) : std::nullopt;
  if (!extension || *extension != kProjectExtension) return std::nullopt;
  const auto copy = output_location_for(name);
  const auto shown = output_location_for(shown_path);
  if (!copy || !shown) return std::nullopt;
  struct stat info {};
  if (::fstatat(folder_fd, name.c_str(), &info, 0) != 0) return std::nullopt;
  const bool taken = ::fstatat(folder_fd, copy->path.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  return taken ? std::optional(shown->path) : std::nullopt;
}

}  // namespace vtproj::cli
