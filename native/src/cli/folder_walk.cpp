#include "cli/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "vtproj/base/os_error.h"
#include "vtproj/core/project_path.h"

namespace vtproj::cli {

namespace {

using Folder = std::unique_ptr<DIR, int (*)(DIR*)>;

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

// A folder stream over `fd` (taken over, even on failure); null with errno set.
Folder open_stream(int fd) {
  if (fd < 0) return Folder(nullptr, ::closedir);
  DIR* const dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return Folder(dir, ::closedir);
}

struct Entry {
  std::string name;
  unsigned char type;  // the listing's hint (DT_*): DT_UNKNOWN where the file system gives none
  bool operator<(const Entry& other) const { return name < other.name; }
};

// The entries of `dir` except "." and "..", sorted; errno value on failure.
int sorted_entries(DIR* dir, std::vector<Entry>& entries) {
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) return errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({std::string(name), entry->d_type});
  }
  std::sort(entries.begin(), entries.end());
  return 0;
}

// An entry that the listing already shows to be neither a folder nor a
// project file needs no lookup: in a folder that can be listed but not
// entered, only the entries that matter are reported.
bool needs_lookup(const Entry& entry) {
  return entry.type == DT_UNKNOWN || entry.type == DT_DIR || is_project_name(entry.name);
}

class Walk {
 public:
  Walk(const FoundFile& on_file, const FailedEntry& on_failure,
       const BeforeDescending& before_descending)
      : on_file_(on_file), on_failure_(on_failure), before_descending_(before_descending) {}

  // Walks the folder open as `dir`, named `path` in reports.
  bool folder(DIR* dir, const std::string& path) {
    std::vector<Entry> entries;
    if (const int error = sorted_entries(dir, entries); error != 0) return fail(path, error);
    const int parent = ::dirfd(dir);
    for (const auto& entry : entries) {
      if (!needs_lookup(entry)) continue;
      if (!this->entry(parent, entry.name, join(path, entry.name))) return false;
    }
    return true;
  }

 private:
  // Looks up `name` in the folder open on `parent`, never following a link
  // to a folder.
  bool entry(int parent, const std::string& name, const std::string& path) {
    struct stat info {};
    if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return lookup_failed(path);
    if (S_ISDIR(info.st_mode)) return subfolder(parent, name, path);
    if (!is_project_name(name)) return true;
    // A link counts when it leads to a regular file.
    if (S_ISLNK(info.st_mode) && ::fstatat(parent, name.c_str(), &info, 0) != 0) {
      return lookup_failed(path);
    }
    return !S_ISREG(info.st_mode) || on_file_(path, parent, name);
  }

  bool subfolder(int parent, const std::string& name, const std::string& path) {
    if (before_descending_) before_descending_(path);
    // Whatever holds the name now is entered only if it is itself a folder:
    // a link put in its place fails here (ELOOP or ENOTDIR).
    const Folder dir = open_stream(
        ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir) return lookup_failed(path);
    return folder(dir.get(), path);
  }

  // A name that is gone since the listing was read is skipped; any other
  // failure is reported.
  bool lookup_failed(const std::string& path) {
    const int error = errno;
    return error == ENOENT || fail(path, error);
  }

  bool fail(const std::string& path, int error) {
    return on_failure_(path, describe_os_error(error));
  }

  const FoundFile& on_file_;
  const FailedEntry& on_failure_;
  const BeforeDescending& before_descending_;
};

}  // namespace

bool walk_folder(const std::string& folder, const FoundFile& on_file,
                 const FailedEntry& on_failure, const BeforeDescending& before_descending) {
  Walk walk(on_file, on_failure, before_descending);
  // The folder named by the user may itself be a link to a folder.
  const Folder dir = open_stream(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return on_failure(folder, describe_os_error(errno));
  return walk.folder(dir.get(), folder);
}

}  // namespace vtproj::cli
