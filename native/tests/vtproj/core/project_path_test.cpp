/*
 * Checks how a project's path is split and where its fixed copy goes. Each table row sends one
 * input through split_path and file_extension, and separately through output_location_for. The
 * functions are given only strings, so no file has to exist.
 */
#include "vtproj/core/project_path.h"

#include <gtest/gtest.h>

namespace vtproj {
namespace {

// An extension of none means no usable dot, as in "noext" or ".vtproj"; an empty one means the
// name ends in a dot.
struct PathCase {
  std::string input;
  std::optional<std::string> extension;
  std::optional<std::string> output;  // none: no parent folder
};

class ProjectPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(ProjectPaths, ExtensionAndOutputPath) {
  const PathCase& c = GetParam();
  const PathSplit split = split_path(c.input);
  // "/" and "" have no file name to take an extension from.
  const auto extension = split.file_name ? file_extension(*split.file_name) : std::nullopt;
  EXPECT_EQ(extension, c.extension);
  const auto location = output_location_for(c.input);
  EXPECT_EQ(location ? std::optional(location->path) : std::nullopt, c.output);
}

// Only the last extension is replaced: "a.b.vtproj" gives "a.b_fixed.vtproj". Names that can't be
// reused, such as ".." or one with the byte \xff, fall back to "project".
INSTANTIATE_TEST_SUITE_P(
    Table, ProjectPaths,
    ::testing::Values(
        PathCase{"/work/My Project.vtproj", "vtproj", "/work/My Project_fixed.vtproj"},
        PathCase{"a.b.vtproj", "vtproj", "a.b_fixed.vtproj"},
        PathCase{"x_fixed.vtproj", "vtproj", "x_fixed_fixed.vtproj"},
        PathCase{"./dir/x.vtproj", "vtproj", "./dir/x_fixed.vtproj"},
        PathCase{"dir//x.vtproj", "vtproj", "dir/x_fixed.vtproj"},
        PathCase{"/x.vtproj", "vtproj", "/x_fixed.vtproj"},
        PathCase{"../x.vtproj", "vtproj", "../x_fixed.vtproj"},
        PathCase{"dir/x.VTPROJ", "VTPROJ", "dir/x_fixed.vtproj"},
        PathCase{"notes.vtproj.bak", "bak", "notes.vtproj_fixed.vtproj"},
        PathCase{"dir/.vtproj", std::nullopt, "dir/.vtproj_fixed.vtproj"},
        PathCase{"dir/noext", std::nullopt, "dir/noext_fixed.vtproj"},
        PathCase{"dir/trailing.", "", "dir/trailing_fixed.vtproj"},
        PathCase{"dir/x.vtproj/", "vtproj", "dir/x_fixed.vtproj"},
        PathCase{"dir/..", std::nullopt, "dir/project_fixed.vtproj"},
        PathCase{"bad\xff.vtproj", "vtproj", "project_fixed.vtproj"},
        PathCase{"/", std::nullopt, std::nullopt},
        PathCase{"", std::nullopt, std::nullopt}));

}  // namespace
}  // namespace vtproj
