// The conversion's state machine without files or threads: the transitions
// that conversion.h lists, seen from the copy's text and the spill.
#include "vtproj/core/conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_messages.h"

namespace vtproj {
namespace {

// Keeps what it is given.
class RecordingSink : public TextSink {
 public:
  int write(std::string_view text) override {
    text_.append(text);
    return 0;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Hands out its own member as the copy, so it must outlive the conversion that writes to it. The
// counters let a test check how often the copy was opened.
class RecordingTarget : public CopyTarget {
 public:
  std::variant<TextSink*, ProcessResult> open() override {
    ++opened;
    // Starts empty on each open, so text from an earlier open can't pass for the new copy's.
    copy = RecordingSink();
    return &copy;
  }
  void discard() override { ++discarded; }

  RecordingSink copy;
  int opened = 0;
  int discarded = 0;
};

using State = ConvertedCopy::State;

// The padding sits before the Project tag, so it sets how far into the text the version lies. Clip
// has a Version of 44 whatever the project's own is.
std::string project(std::string_view version, std::size_t padding) {
  return "<?xml version=\"1.0\"?>\n<!--" + std::string(padding, '.') + "-->\n<Project Version=\"" +
         std::string(version) + "\"><Clip Version=\"44\"/></Project>\n";
}

TEST(ConvertedCopy, EachCallReturnsTheStateItLeaves) {
  RecordingSink spill;
  RecordingSink copy;
  // With a limit of 8, "<a>" (3 characters) is held, while the 9 of "<b>......" bring the total to
  // 12 and push everything to the spill.
  ConvertedCopy converted(/*hold_limit=*/8, &spill);
  std::string piece = "<a>";
  EXPECT_EQ(converted.feed(piece), State::Holding);
  EXPECT_TRUE(piece.empty()) << "a held piece is taken";
  piece = "<b>......";
  EXPECT_EQ(converted.feed(piece), State::ReadAgain);
  EXPECT_EQ(spill.text(), "<a><b>......") << "the held text and the piece go to the spill";
  piece = "<c/>";
  EXPECT_EQ(converted.feed(piece), State::ReadAgain);
  EXPECT_EQ(spill.text(), "<a><b>......<c/>");
  // From here pieces go to the copy instead of the spill. The copy gets only what is fed after
  // this call, not the text already spilled.
  EXPECT_EQ(converted.start(copy, std::nullopt), State::Writing);
  piece = "Version=\"44\"";
  EXPECT_EQ(converted.feed(piece), State::Writing);
  converted.finish();
  EXPECT_EQ(copy.text(), "Version=\"43\"");
  EXPECT_EQ(converted.stop(), State::Off);
  // Once stopped, feeding still returns Off and leaves the copy as it was.
  piece = "more";
  EXPECT_EQ(converted.feed(piece), State::Off);
  EXPECT_EQ(copy.text(), "Version=\"43\"");
}

// Through the conversion, one piece at a time, for each way the copy ends.
struct FlowCase {
  // `outcome` is what the first pass must end with; a case that expects ReadAgain then goes
  // through a second pass.
  const char* name;
  std::string text;
  bool can_read_again;
  Conversion::Outcome::Kind outcome;
  bool spilled_everything;  // else the spill stopped when the version was read
};

class ConversionFlow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(ConversionFlow, EndsAsTheTableSays) {
  const FlowCase& c = GetParam();
  RecordingTarget target;
  RecordingSink spill;
  Conversion conversion(testing::real_messages(), target, c.can_read_again, &spill);
  const std::size_t piece_size = 64 * 1024;
  auto feed_all = [&] {
    for (std::size_t at = 0; at < c.text.size(); at += piece_size) {
      // A fresh string for each piece, so a feed that takes its argument leaves the case's text
      // whole for the second pass and the comparisons.
      std::string piece = c.text.substr(at, piece_size);
      conversion.feed(piece);
    }
  };
  feed_all();
  auto outcome = conversion.finish({});
  EXPECT_EQ(outcome.kind, c.outcome) << outcome.result.message;
  if (c.spilled_everything) {
    EXPECT_EQ(spill.text(), c.text);
  } else {
    EXPECT_LT(spill.text().size(), c.text.size());
  }
  // No value from start_second_pass means there is no early result, and the same text is fed again
  // from its first byte.
  if (outcome.kind == Conversion::Outcome::Kind::ReadAgain) {
    ASSERT_FALSE(conversion.start_second_pass().has_value());
    feed_all();
    outcome = conversion.finish({});
    EXPECT_EQ(outcome.kind, Conversion::Outcome::Kind::CopyWritten) << outcome.result.message;
  }
  if (outcome.kind == Conversion::Outcome::Kind::CopyWritten) {
    // The text converted in pieces must equal the whole text converted at once, and the target is
    // opened once even when two passes were needed.
    EXPECT_EQ(target.copy.text(), replace_version_in_xml(c.text));
    EXPECT_EQ(target.opened, 1);
  }
}

// The padding alone exceeds the limit, so the version always lies beyond it.
const std::size_t kPastHoldLimit = kMaxHeldBackText + 1;

// The case names become test names, so they must be unique and use only letters, digits and
// underscores. The late older version is followed by as much text again, which leaves something
// for the stopped spill to lack.
INSTANTIATE_TEST_SUITE_P(
    Table, ConversionFlow,
    ::testing::Values(
        FlowCase{"early_version_is_written", project("44", 10), true,
                 Conversion::Outcome::Kind::CopyWritten, false},
        FlowCase{"late_version_is_read_again", project("44", kPastHoldLimit), true,
                 Conversion::Outcome::Kind::ReadAgain, false},
        FlowCase{"late_version_of_a_pipe_is_spilled", project("44", kPastHoldLimit), false,
                 Conversion::Outcome::Kind::ReadAgain, true},
        // The spill stops once the version shows no copy will be made.
        FlowCase{"late_older_version_stops_the_spill",
                 project("43", kPastHoldLimit) + std::string(kPastHoldLimit, ' '), false,
                 Conversion::Outcome::Kind::Result, false},
        FlowCase{"early_older_version_is_a_result", project("43", 10), true,
                 Conversion::Outcome::Kind::Result, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vtproj
