// A chain of nested folders far deeper than any path may be long, for
// walking tests: made and removed one level at a time through descriptors,
// never by a path from the top and never with a descriptor held per level.
#pragma once

#include <filesystem>
#include <string>

namespace vtproj::testing {

// Makes `depth` folders named `name` inside one another below `root`, and
// writes `leaf_bytes` as `leaf_file` in the deepest. False on failure.
bool make_deep_tree(const std::filesystem::path& root, int depth, const std::string& name,
                    const std::string& leaf_file, const std::string& leaf_bytes);

// Removes what make_deep_tree made below `root` (`root` itself stays).
void remove_deep_tree(const std::filesystem::path& root, const std::string& name);

}  // namespace vtproj::testing
