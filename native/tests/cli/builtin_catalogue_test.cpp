// The catalogue compiled into the command line is the shipped file, byte for
// byte (the build's embedding tool wrote it).
#include "cli/builtin_catalogue.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_messages.h"

namespace vtproj::cli {
namespace {

TEST(BuiltinCatalogue, IsTheShippedFileByteForByte) {
  const std::string shipped = vtproj::testing::shipped_catalogue();
  ASSERT_FALSE(shipped.empty());
  EXPECT_EQ(builtin_catalogue_text(), shipped);
}

}  // namespace
}  // namespace vtproj::cli
