#include "vtproj/files/executable_resource_locator.h"

#include <gtest/gtest.h>

namespace {

// Installed, the program sits in <prefix>/bin and its resources in the data
// folder of that prefix; anywhere else (the build tree, an unpacked
// package's copy moved elsewhere) they sit beside it.
TEST(ExecutableResourceLocator, FindsTheDataFolderOfAnInstallPrefixOrTheExecutablesFolder) {
  struct Case {
    const char* executable;
    const char* resource_dir;
  };
  const Case cases[] = {
      {"/usr/bin/vtproj-downgrade", "/usr/share/vantreel-project-downgrade-tool"},
      {"/tmp/root/usr/bin/tool", "/tmp/root/usr/share/vantreel-project-downgrade-tool"},
      {"/work/build/release/tool", "/work/build/release"},
      {"/opt/binary/tool", "/opt/binary"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vtproj::resource_dir_for_executable(c.executable), c.resource_dir) << c.executable;
  }
}

}  // namespace
