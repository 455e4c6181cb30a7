// The project files inside a folder dropped on the window, found the way the
// command line's -r finds them, for the page to convert one by one.
#pragma once

#include <cstddef>
#include <string>

#include "vtproj/files/folder_walk.h"

namespace app {

// How far the window looks into a dropped folder: the names read in all and
// the folders entered below it. The browser edition keeps the same bounds:
// the page's build reads these two lines as written
// (page/scripts/page-contract.mjs).
inline constexpr std::size_t kDroppedFolderMaxEntries = 100000;
inline constexpr std::size_t kDroppedFolderMaxDepth = 32;
inline constexpr vtproj::WalkBounds kDroppedFolderBounds{.max_entries = kDroppedFolderMaxEntries,
                                                         .max_depth = kDroppedFolderMaxDepth};

// The reply of find_folder_projects for `path`, as JSON text:
//   {"folder":false} when `path` is not a folder (or cannot be looked up);
//   {"folder":true,"entries":[...],"bounded":B} otherwise, where each entry,
//   in the walk's order, is {"path":P} for a project file or
//   {"path":P,"failure":E} for an entry that could not be read (E: the
//   system's description), and B is false, or, when a bound left part of
//   the folder unread, the bounds: {"entries":N,"depth":D}.
// A found name that is not UTF-8 cannot travel back to the page as a path,
// so it is reported as an entry that could not be read.
std::string list_folder_projects(const std::string& path,
                                 const vtproj::WalkBounds& bounds = kDroppedFolderBounds);

}  // namespace app
