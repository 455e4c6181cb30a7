// Finding the project files inside a folder: the command line's -r and the
// folders dropped on the window.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>

namespace vtproj {

// Called with each project file found: its path, and its folder open as
// `folder_fd` (valid during the call) with its `name` there, for opening it
// without resolving the path again. Returns false to stop the walk.
using FoundFile =
    std::function<bool(const std::string& path, int folder_fd, const std::string& name)>;
// Called with an entry that cannot be read or looked up (a folder that cannot
// be listed, a name in a folder that cannot be entered, a folder replaced by
// something else during the walk) and the system's description; returns
// false to stop the walk.
using FailedEntry = std::function<bool(const std::string& path, const std::string& error)>;
// Called with a subfolder's path after its folder was listed and right
// before the walk enters it; lets tests act in that window.
using BeforeDescending = std::function<void(const std::string& path)>;

// Walks `folder` depth first, each folder's entries in byte order of their
// names, subfolders visited where they sort. Reports regular files (or links
// to them) whose extension is "vtproj" and whose name does not end in
// "_fixed.vtproj" (the copies this program writes). Links to folders are not
// followed, so the walk cannot loop: every subfolder is opened through its
// parent's descriptor without following a link, so a folder swapped for a
// link while the walk runs is a failure of that entry, never a way out of the
// tree. A name that vanished since its folder was listed is skipped; every
// other failure to look an entry up is reported. Each folder's names are read
// before any file in it is reported, so copies written meanwhile are never
// visited. Returns false when a callback stopped it.
//
// The walk recurses nowhere and keeps one path, so its stack is fixed and its
// memory grows with the depth only by each folder's own entries. The few
// folders nearest the top keep their descriptors; deeper ones let theirs go
// while the walk is below them and take them back through ".." (checked to
// be the same folder) on the way out, so the descriptors held stay few
// however deep the tree. A folder whose subfolder was moved elsewhere during
// the walk cannot be returned to that way: its remaining entries are reported
// as one failure of that folder.
bool walk_folder(const std::string& folder, const FoundFile& on_file,
                 const FailedEntry& on_failure, const BeforeDescending& before_descending = {});

// How far a walk of a folder the program did not choose (one dropped on the
// window) may go: how many names it reads in all, and how many folders deep
// below the named one it enters.
struct WalkBounds {
  std::size_t max_entries = std::numeric_limits<std::size_t>::max();
  std::size_t max_depth = std::numeric_limits<std::size_t>::max();
};

// What a bounded walk did: whether a callback stopped it, and whether it
// left something unread for a bound (names past `max_entries`, which end the
// walk, or folders deeper than `max_depth`, which are not entered).
struct BoundedWalk {
  bool stopped = false;
  bool bound_reached = false;
};

// The walk above, kept within `bounds`.
BoundedWalk walk_folder_within(const std::string& folder, const WalkBounds& bounds,
                               const FoundFile& on_file, const FailedEntry& on_failure);

}  // namespace vtproj
