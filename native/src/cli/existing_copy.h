// --skip-existing's question: is a project file's converted copy already
// there?
#pragma once

#include <optional>
#include <string>

namespace vtproj::cli {

// The path of the converted copy beside `shown_path` when anything is in the
// copy's place (a dangling link too: the conversion would refuse that name
// as well). The copy is looked up beside `name` in the folder `folder_fd`
// (AT_FDCWD: `name` is the path itself). Nothing when `name` is not an
// existing project file, so that the conversion reports that file's own
// failure.
std::optional<std::string> existing_copy(int folder_fd, const std::string& name,
                                         const std::string& shown_path);

}  // namespace vtproj::cli
