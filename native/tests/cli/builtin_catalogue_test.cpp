// The catalogue compiled into the command line is the shipped file, byte for
// byte (the build's embedding tool wrote it).
#include "cli/builtin_catalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vtproj::cli {
namespace {

TEST(BuiltinCatalogue, IsTheShippedFileByteForByte) {
  std::ifstream in(VTPROJ_SOURCE_DIR "/resources/messages.toml", std::ios::binary);
  ASSERT_TRUE(in);
  std::ostringstream file;
  file << in.rdbuf();
  EXPECT_EQ(builtin_catalogue_text(), file.str());
}

}  // namespace
}  // namespace vtproj::cli
