#include "vtproj/core/process_result.h"

#include <gtest/gtest.h>

namespace vtproj {
namespace {

TEST(ProcessResultJson, KeysInOrderAndPathOnlyWhenFixed) {
  EXPECT_EQ(to_json(ProcessResult::fixed("Done: /a/\"b\"\\c\n", "/a/\"b\"")),
            R"({"status":"fixed","message":"Done: /a/\"b\"\\c\n","output_path":"/a/\"b\""})");
  EXPECT_EQ(to_json(ProcessResult::already_fixed("Nothing to do")),
            R"({"status":"already_fixed","message":"Nothing to do"})");
  // The code is the command line's; the page's record has none.
  EXPECT_EQ(to_json(ProcessResult::error(ErrorKey::contains_mask2, "Ünknown")),
            R"({"status":"error","message":"Ünknown"})");
}

}  // namespace
}  // namespace vtproj
