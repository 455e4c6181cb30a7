#include "cli/folder_walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "vtproj/os_error.h"
#include "vtproj/project_path.h"

namespace vtproj::cli {

namespace {

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool is_project_name(std::string_view name) {
  const auto extension = file_extension(name);
  return extension && *extension == kProjectExtension && !ends_with(name, kOutputSuffix);
}

std::string join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The names in `folder` except "." and "..", sorted; errno value on failure.
int sorted_names(const std::string& folder, std::vector<std::string>& names) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return errno;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  return 0;
}

}  // namespace

bool walk_folder(const std::string& folder, const FoundFile& on_file,
                 const UnreadableFolder& on_unreadable) {
  std::vector<std::string> names;
  if (const int error = sorted_names(folder, names); error != 0) {
    return on_unreadable(folder, describe_os_error(error));
  }
  for (const auto& name : names) {
    const std::string path = join(folder, name);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) continue;  // gone since it was listed
    if (S_ISDIR(info.st_mode)) {
      if (!walk_folder(path, on_file, on_unreadable)) return false;
      continue;
    }
    if (!is_project_name(name)) continue;
    // A link counts when it leads to a regular file.
    if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0) continue;
    if (S_ISREG(info.st_mode) && !on_file(path)) return false;
  }
  return true;
}

}  // namespace vtproj::cli
