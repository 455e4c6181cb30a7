// The UTF-8 helpers: validation whole and in pieces, encoding, lossy
// decoding and cutting at character boundaries.
#include "vtproj/base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vtproj {
namespace {

struct ValidityCase {
  const char* name;
  std::string_view bytes;
  bool valid;
};

// The edges of every lead byte's range: overlong forms, surrogates, code
// points past U+10FFFF, stray and missing continuation bytes.
const ValidityCase kValidityCases[] = {
    {"ascii", "plain <Project/>", true},
    {"two_bytes", "\xC3\xA9", true},
    {"overlong_two_bytes", "\xC0\xAF", false},
    {"lowest_three_bytes", "\xE0\xA0\x80", true},
    {"overlong_three_bytes", "\xE0\x9F\xBF", false},
    {"last_before_surrogates", "\xED\x9F\xBF", true},
    {"surrogate", "\xED\xA0\x80", false},
    {"lowest_four_bytes", "\xF0\x90\x80\x80", true},
    {"overlong_four_bytes", "\xF0\x8F\xBF\xBF", false},
    {"highest_code_point", "\xF4\x8F\xBF\xBF", true},
    {"past_highest_code_point", "\xF4\x90\x80\x80", false},
    {"lead_byte_never_used", "\xF5\x80\x80\x80", false},
    {"stray_continuation", "a\x80", false},
    {"ends_inside_a_character", "a\xE2\x82", false},
};

class Utf8Validity : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(Utf8Validity, SameWholeAndCutAtEveryByte) {
  const auto& c = GetParam();
  EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
  for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
    Utf8Validator validator;
    validator.feed(c.bytes.substr(0, cut));
    validator.feed(c.bytes.substr(cut));
    EXPECT_EQ(validator.finish(), c.valid) << "cut at " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Validity, ::testing::ValuesIn(kValidityCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AppendUtf8, WritesEachLengthsEdges) {
  const struct {
    char32_t code;
    std::string_view bytes;
  } cases[] = {{0x41, "A"},
               {0x7F, "\x7F"},
               {0x80, "\xC2\x80"},
               {0x7FF, "\xDF\xBF"},
               {0x800, "\xE0\xA0\x80"},
               {0xFFFD, "\xEF\xBF\xBD"},
               {0x10000, "\xF0\x90\x80\x80"},
               {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
  for (const auto& c : cases) {
    std::string out = "<";
    append_utf8(out, c.code);
    EXPECT_EQ(out, "<" + std::string(c.bytes)) << std::hex << static_cast<unsigned>(c.code);
  }
}

TEST(ToTextLossy, ReplacesEachInvalidSequenceOnce) {
  EXPECT_EQ(to_text_lossy("a\xff" "b\xe2\x82" "c\xc3\xa9"), "a\uFFFDb\uFFFDc\u00e9");
  // A surrogate's lead byte starts no valid sequence with its next byte.
  EXPECT_EQ(to_text_lossy("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(to_text_lossy("\xF4\x8F\xBF\xBF"), "\U0010FFFF");
}

TEST(ShortenForMessage, CutsOnlyBetweenCharacters) {
  EXPECT_EQ(shorten_for_message("short", 10), "short");
  // The cut at byte 2 would split the é (C3 A9): it backs off to byte 1.
  EXPECT_EQ(shorten_for_message("a\xC3\xA9zzz", 2), "a\u2026");
}

}  // namespace
}  // namespace vtproj
