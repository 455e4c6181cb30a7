// The optional progress report of a conversion.
#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "vtproj/conversion_fixture.h"

namespace vtproj {
namespace {

using testing::ConversionTest;
using testing::project_text;

TEST_F(ConversionTest, ProgressReportsRiseWithTheInputRead) {
  // Text that compresses poorly, so the file spans several reads.
  write_project("x.vtproj", project_text(3'000'000, "43"));
  struct stat info {};
  ASSERT_EQ(::stat(path("x.vtproj").c_str(), &info), 0);

  std::vector<std::uint64_t> reports;
  ConvertOptions options;
  options.on_input_read = [&](std::uint64_t bytes) { reports.push_back(bytes); };
  EXPECT_EQ(convert("x.vtproj", options).status, ProcessStatus::AlreadyFixed);
  ASSERT_GT(reports.size(), 1u);
  for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_LE(reports[i - 1], reports[i]);
  EXPECT_LE(reports.back(), static_cast<std::uint64_t>(info.st_size));
  EXPECT_GT(reports.back(), static_cast<std::uint64_t>(info.st_size) / 2);
}

}  // namespace
}  // namespace vtproj
