// Names derived from a project file's path: its extension and the path of
// the converted copy beside it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vtproj {

inline constexpr std::string_view kProjectExtension = "vtproj";
inline constexpr std::string_view kOutputSuffix = "_fixed.vtproj";
inline constexpr std::string_view kFallbackStem = "project";

// A path split into the folder that holds its last component and that
// component. Separators are "/"; repeated separators and "." components in
// the middle or at the end are not components. The last component is absent
// for a root, "." or "..", and the parent is absent for "" and the root.
struct PathSplit {
  std::optional<std::string> parent;
  std::optional<std::string> file_name;
};
PathSplit split_path(std::string_view path);

// The part after the last dot of a file name; none without a dot, when the
// only dot leads the name, or for "..".
std::optional<std::string> file_extension(std::string_view file_name);
// The file name without its extension and the dot before it.
std::string file_stem(std::string_view file_name);

// The copy's name for the input named `file_name`: "<stem>_fixed.vtproj", or
// "project_fixed.vtproj" for a stem that is not UTF-8.
std::string copy_file_name(std::string_view file_name);
// `name` inside `folder` as a path: "" stands for the current folder, and a
// folder that ends in "/" gets no second one.
std::string join_path(std::string_view folder, std::string_view name);

struct OutputLocation {
  std::string directory;  // "" stands for the current directory
  std::string file_name;  // "<stem>_fixed.vtproj"
  std::string path;       // directory joined with file_name
};
// None when the input path has no parent folder.
std::optional<OutputLocation> output_location_for(std::string_view input_path);

}  // namespace vtproj
