// The copy as a file: a state its callers rule out is reported as the tool's
// own fault, never as the file's or the system's.
#include "vtproj/files/copy_file_target.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "vtproj/conversion_fixture.h"

namespace vtproj {
namespace {

using CopyFileTargetTest = testing::ConversionTest;

TEST_F(CopyFileTargetTest, PublishingACopyNeverOpenedIsAnInternalFault) {
  write_project("cut.vtproj", "<Project Version=\"44\"></Project>");
  const ResultTexts texts(messages());
  const ConvertOptions options;
  const OwnedFd folder(::open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  const ProjectFile input{folder.get(), "cut.vtproj", dir_.string()};
  CopyFileTarget copy(input, texts, options, 0644);
#ifdef NDEBUG
  const ProcessResult result = copy.publish();
  EXPECT_EQ(result.status, ProcessStatus::Error);
  EXPECT_EQ(result.message, errors().internal_fault);
  EXPECT_EQ(entries(), (std::set<std::string>{"cut.vtproj"}));
#else
  EXPECT_DEATH(copy.publish(), "internal fault: copy published before it was opened");
#endif
}

}  // namespace
}  // namespace vtproj
