#include "vtproj/files/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "vtproj/base/os_error.h"
#include "vtproj/base/owned_fd.h"
#include "vtproj/core/project_path.h"

namespace vtproj {

namespace {

// The walk's first kHeldLevels folders on the way down (the named one is the
// first) keep their descriptors while the walk is below them; a deeper
// folder lets its descriptor go when the walk enters a subfolder and takes
// it back through that subfolder's ".." on the way out, so the walk holds a
// bounded number of descriptors however deep the tree.
constexpr std::size_t kHeldLevels = 16;

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool is_project_name(std::string_view name) {
  const auto extension = file_extension(name);
  return extension && *extension == kProjectExtension && !ends_with(name, kOutputSuffix);
}

struct Entry {
  std::string name;
  unsigned char type;  // the listing's hint (DT_*): DT_UNKNOWN where the file system gives none
  bool operator<(const Entry& other) const { return name < other.name; }
};

// An entry that the listing already shows to be neither a folder nor a
// project file needs no lookup: in a folder that can be listed but not
// entered, only the entries that matter are reported.
bool needs_lookup(const Entry& entry) {
  return entry.type == DT_UNKNOWN || entry.type == DT_DIR || is_project_name(entry.name);
}

// The entries of the folder freshly opened on `fd` that need a lookup,
// except "." and "..", sorted; the errno value on failure. The listing reads
// through a duplicate (a folder that may be listed but not entered cannot be
// opened again from inside), so the folder's own descriptor stays open.
// Every name read counts against `budget`; once it is spent the listing
// ends with what it has and `budget_spent` is set.
int sorted_entries(int fd, std::vector<Entry>& entries, std::size_t& budget, bool& budget_spent) {
  const int listing_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (listing_fd < 0) return errno;
  DIR* const dir = ::fdopendir(listing_fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(listing_fd);
    return error;
  }
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(dir, ::closedir);
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) return errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (budget == 0) {
      budget_spent = true;
      break;
    }
    --budget;
    Entry found{std::string(name), entry->d_type};
    if (needs_lookup(found)) entries.push_back(std::move(found));
  }
  std::sort(entries.begin(), entries.end());
  return 0;
}

// One folder on the walk's way down.
struct Level {
  std::vector<Entry> entries;
  std::size_t next = 0;     // the next entry to look up
  std::size_t path_length;  // of the walk's path while in this folder
  OwnedFd fd;               // let go while below, past the first kHeldLevels levels
  dev_t device;
  ino_t inode;

  bool done() const { return next == entries.size(); }
};

// Walks depth first without recursion: one level per folder on the way down,
// each holding only its own sorted entries, and one path for all of them.
class Walk {
 public:
  Walk(const FoundFile& on_file, const FailedEntry& on_failure,
       const BeforeDescending& before_descending, const WalkBounds& bounds = {})
      : on_file_(on_file),
        on_failure_(on_failure),
        before_descending_(before_descending),
        entries_left_(bounds.max_entries),
        max_depth_(bounds.max_depth) {}

  // Whether a bound left part of the tree unread.
  bool bound_reached() const { return bound_reached_; }

  // Walks the folder open as `fd` (taken over), named `path` in reports.
  bool run(OwnedFd fd, const std::string& path) {
    path_ = path;
    if (!enter(std::move(fd))) return false;
    while (!levels_.empty()) {
      Level& level = levels_.back();
      if (level.done()) {
        if (!leave()) return false;
        continue;
      }
      const Entry& entry = level.entries[level.next++];
      path_.resize(level.path_length);
      if (path_.empty() || path_.back() != '/') path_ += '/';
      path_ += entry.name;
      if (!this->entry(level.fd.get(), entry.name)) return false;
    }
    return true;
  }

 private:
  // Lists the folder open on `fd`, named by the current path, and makes it
  // the current level.
  bool enter(OwnedFd fd) {
    struct stat info {};
    std::vector<Entry> entries;
    int error = ::fstat(fd.get(), &info) == 0 ? 0 : errno;
    if (error == 0) error = sorted_entries(fd.get(), entries, entries_left_, bound_reached_);
    if (error != 0) return fail(error);
    // The parent's descriptor goes only when the way back through ".." is
    // open (a folder that may be listed but not entered has none).
    if (levels_.size() > kHeldLevels && reopen_parent(fd.get(), levels_.back()).valid()) {
      levels_.back().fd.reset();
    }
    levels_.push_back({std::move(entries), 0, path_.size(), std::move(fd), info.st_dev, info.st_ino});
    return true;
  }

  // Ends the current level and returns to its parent, taking the parent's
  // descriptor back through ".." when it was let go. A parent that is no
  // longer there (the folder was moved out of it) cannot be reached again:
  // its remaining entries, and those of every level up to one still held,
  // are reported as a failure instead.
  bool leave() {
    OwnedFd child = std::move(levels_.back().fd);
    levels_.pop_back();
    while (!levels_.empty()) {
      Level& parent = levels_.back();
      // Taken back even when nothing is left in it: the way further up
      // leads through its "..".
      if (!parent.fd.valid() && child.valid()) parent.fd = reopen_parent(child.get(), parent);
      if (parent.fd.valid()) return true;
      if (!parent.done()) {
        path_.resize(parent.path_length);
        parent.next = parent.entries.size();
        if (!fail(ENOENT)) return false;
      }
      child.reset();
      levels_.pop_back();
    }
    return true;
  }

  // The folder above `child`, if it is still `expected`.
  static OwnedFd reopen_parent(int child, const Level& expected) {
    OwnedFd parent(::openat(child, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (!parent.valid() || ::fstat(parent.get(), &info) != 0 || info.st_dev != expected.device ||
        info.st_ino != expected.inode) {
      return OwnedFd();
    }
    return parent;
  }

  // Looks up `name` in the folder open on `parent`, never following a link
  // to a folder.
  bool entry(int parent, const std::string& name) {
    struct stat info {};
    if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return lookup_failed();
    if (S_ISDIR(info.st_mode)) return subfolder(parent, name);
    if (!is_project_name(name)) return true;
    // A link counts when it leads to a regular file.
    if (S_ISLNK(info.st_mode) && ::fstatat(parent, name.c_str(), &info, 0) != 0) {
      return lookup_failed();
    }
    return !S_ISREG(info.st_mode) || on_file_(path_, parent, name);
  }

  bool subfolder(int parent, const std::string& name) {
    // Past a bound, no further folder is read: once the names were found
    // spent, none at all; below the deepest level, none deeper.
    if ((bound_reached_ && entries_left_ == 0) || levels_.size() > max_depth_) {
      bound_reached_ = true;
      return true;
    }
    if (before_descending_) before_descending_(path_);
    // Whatever holds the name now is entered only if it is itself a folder:
    // a link put in its place fails here (ELOOP or ENOTDIR).
    OwnedFd fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) return lookup_failed();
    return enter(std::move(fd));
  }

  // A name that is gone since the listing was read is skipped; any other
  // failure is reported.
  bool lookup_failed() {
    const int error = errno;
    return error == ENOENT || fail(error);
  }

  // Reports the current path as failed.
  bool fail(int error) { return on_failure_(path_, describe_os_error(error)); }

  const FoundFile& on_file_;
  const FailedEntry& on_failure_;
  const BeforeDescending& before_descending_;
  std::size_t entries_left_;
  const std::size_t max_depth_;
  bool bound_reached_ = false;
  std::vector<Level> levels_;
  std::string path_;
};

}  // namespace

bool walk_folder(const std::string& folder, const FoundFile& on_file,
                 const FailedEntry& on_failure, const BeforeDescending& before_descending) {
  // The folder named by the user may itself be a link to a folder.
  OwnedFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return on_failure(folder, describe_os_error(errno));
  return Walk(on_file, on_failure, before_descending).run(std::move(fd), folder);
}

BoundedWalk walk_folder_within(const std::string& folder, const WalkBounds& bounds,
                               const FoundFile& on_file, const FailedEntry& on_failure) {
  OwnedFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return {.stopped = !on_failure(folder, describe_os_error(errno))};
  const BeforeDescending none;
  Walk walk(on_file, on_failure, none, bounds);
  const bool finished = walk.run(std::move(fd), folder);
  return {.stopped = !finished, .bound_reached = walk.bound_reached()};
}

}  // namespace vtproj
