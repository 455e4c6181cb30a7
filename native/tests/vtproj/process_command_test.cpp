/*
 * Checks the JSON edge of the converter: how to_json writes a result, and which argument texts
 * process_vtproj_file_command takes. Refused arguments give a reply with ok false and plain text
 * naming filePath. A string path that leads to no file still gives ok true, with the failure told
 * inside the JSON.
 */
#include <gtest/gtest.h>

#include "support/test_messages.h"
#include "vtproj/process.h"

namespace vtproj {
namespace {

TEST(ProcessResultJson, KeysInOrderAndPathOnlyWhenFixed) {
  EXPECT_EQ(to_json(ProcessResult::fixed("Done: /a/\"b\"\\c\n", "/a/\"b\"")),
            R"({"status":"fixed","message":"Done: /a/\"b\"\\c\n","output_path":"/a/\"b\""})");
  EXPECT_EQ(to_json(ProcessResult::already_fixed("Nothing to do")),
            R"({"status":"already_fixed","message":"Nothing to do"})");
  EXPECT_EQ(to_json(ProcessResult::error("Ünknown")), R"({"status":"error","message":"Ünknown"})");
}

struct CommandCase {
  const char* arguments;
  bool accepted;
};

class ProcessCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ProcessCommand, RejectsArgumentsWithoutAStringPath) {
  const CommandReply reply = process_vtproj_file_command(GetParam().arguments, testing::real_messages());
  EXPECT_EQ(reply.ok, GetParam().accepted) << reply.text;
  if (reply.ok) {
    // The message is pasted in unescaped, so this holds only while file_not_exists has no quote,
    // backslash or control character.
    EXPECT_EQ(reply.text, R"({"status":"error","message":")" +
                              testing::real_messages().errors.file_not_exists + "\"}");
  } else {
    EXPECT_NE(reply.text.find("filePath"), std::string::npos);
  }
}

// An empty filePath is still a string, so it is accepted and ends as a missing file; the extra key
// is ignored.
INSTANTIATE_TEST_SUITE_P(Table, ProcessCommand,
                         ::testing::Values(CommandCase{R"({"filePath":"/no/such.vtproj"})", true},
                                           CommandCase{R"({"filePath":"","other":1})", true},
                                           CommandCase{R"({})", false},
                                           CommandCase{R"({"filePath":42})", false},
                                           CommandCase{R"({"filePath":null})", false},
                                           CommandCase{R"(["/x.vtproj"])", false},
                                           CommandCase{"not json", false}));

}  // namespace
}  // namespace vtproj
