#include "vtproj/core/project_path.h"

#include "vtproj/base/utf8.h"

namespace vtproj {

namespace {

// Drops trailing separators and "." components that do not start the path.
std::string_view trim_trailing(std::string_view path) {
  for (;;) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path.size() >= 2 && path.ends_with("/.")) {
      // Drops only the dot, so the next round removes the slash before it: "a/./" becomes "a/.",
      // "a/", then "a". A lone "." or "/" stays.
      path.remove_suffix(1);
      continue;
    }
    return path;
  }
}

}  // namespace

PathSplit split_path(std::string_view path) {
  PathSplit split;
  if (path.empty()) return split;
  path = trim_trailing(path);
  if (path == "/") return split;
  const std::size_t slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::string_view parent = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
  if (!parent.empty()) {
    // A parent made only of slashes is the root and is kept as written.
    const bool all_separators = parent.find_first_not_of('/') == std::string_view::npos;
    if (!all_separators) parent = trim_trailing(parent);
  }
  split.parent = std::string(parent);
  if (last != "." && last != "..") split.file_name = std::string(last);
  return split;
}

std::optional<std::string> file_extension(std::string_view file_name) {
  if (file_name == "..") return std::nullopt;
  const std::size_t dot = file_name.rfind('.');
  // A leading dot starts a hidden name, so ".vtproj" has no extension, while "name." has an empty
  // one.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return std::string(file_name.substr(dot + 1));
}

std::string file_stem(std::string_view file_name) {
  if (!file_extension(file_name)) return std::string(file_name);
  return std::string(file_name.substr(0, file_name.rfind('.')));
}

std::string copy_file_name(std::string_view file_name) {
  std::string stem = file_stem(file_name);
  if (file_name.empty() || !is_valid_utf8(stem)) stem = std::string(kFallbackStem);
  return stem + std::string(kOutputSuffix);
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

std::optional<OutputLocation> output_location_for(std::string_view input_path) {
  const PathSplit split = split_path(input_path);
  if (!split.parent) return std::nullopt;
  OutputLocation location;
  location.directory = *split.parent;
  location.file_name = copy_file_name(split.file_name.value_or(std::string()));
  location.path = join_path(location.directory, location.file_name);
  return location;
}

}  // namespace vtproj
