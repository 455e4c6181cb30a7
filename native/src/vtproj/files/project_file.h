// The engine's unit of work on the desktop: a project file named inside a
// folder that the caller holds open. Every step of a conversion (the
// existence check, the input, the copy's name check, the temporary copy, the
// spill file, the publication) works relative to that one descriptor, so a
// folder renamed or swapped for a link while the file converts can never put
// the input and its copy in different folders.
#pragma once

#include <string>

namespace vtproj {

struct ProjectFile {
  // The folder that holds the file, open for the whole call (an O_PATH
  // descriptor will do); the engine never closes it.
  int folder_fd = -1;
  // The file's name in that folder: one path component.
  std::string name;
  // How the folder appears in texts ("" for the current folder); the copy's
  // path is shown as this joined with the copy's name, byte for byte.
  std::string folder_shown;
};

}  // namespace vtproj
