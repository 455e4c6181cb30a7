// Finding the project files inside a folder for --recursive.
#pragma once

#include <functional>
#include <string>

namespace vtproj::cli {

// Called with each project file found; returns false to stop the walk.
using FoundFile = std::function<bool(const std::string& path)>;
// Called with a folder that cannot be read and the system's description;
// returns false to stop the walk.
using UnreadableFolder = std::function<bool(const std::string& path, const std::string& error)>;

// Walks `folder` depth first, each folder's entries in byte order of their
// names, subfolders visited where they sort. Reports regular files (or links
// to them) whose extension is "vtproj" and whose name does not end in
// "_fixed.vtproj" (the copies this program writes). Links to folders are not
// followed, so the walk cannot loop. Each folder's names are read before any
// file in it is reported, so copies written meanwhile are never visited.
// Returns false when a callback stopped it.
bool walk_folder(const std::string& folder, const FoundFile& on_file,
                 const UnreadableFolder& on_unreadable);

}  // namespace vtproj::cli
