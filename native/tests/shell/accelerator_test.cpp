/*
 * Checks the translation of portable shortcuts such as "CmdOrCtrl+Q" to GTK accelerator syntax.
 * One table covers the single translation and its refusals; a second covers the function that may
 * return several accelerators for one shortcut.
 */
#include "shell/accelerator.h"

#include <gtest/gtest.h>

namespace {

struct AcceleratorCase {
  const char* portable;
  const char* gtk;  // nullptr: refused
};

// A trailing plus is a key only after a separator: "Ctrl++" gives "<Control>plus", while "Cmd+"
// has no key and is refused, as are a repeated modifier, an unknown one and modifiers alone.
constexpr AcceleratorCase kCases[] = {
    {"CmdOrCtrl+Q", "<Primary>q"},
    {"CmdOrCtrl+O", "<Primary>o"},
    {"Cmd+W", "<Super>w"},
    {"CommandOrControl+Shift+S", "<Primary><Shift>s"},
    {"Alt+F4", "<Alt>F4"},
    {"ctrl+plus", "<Control>plus"},
    {"Ctrl++", "<Control>plus"},
    {"F5", "F5"},
    {"Cmd+", nullptr},
    {"Ctrl+Ctrl+A", nullptr},
    {"Hyper+A", nullptr},
    {"Ctrl+Shift", nullptr},
    {"", nullptr},
};

TEST(Accelerator, TranslatesPortableFormToGtkSyntax) {
  for (const AcceleratorCase& c : kCases) {
    const auto translated = shell::to_gtk_accelerator(c.portable);
    if (c.gtk) {
      ASSERT_TRUE(translated.has_value()) << c.portable;
      EXPECT_EQ(*translated, c.gtk) << c.portable;
    } else {
      EXPECT_FALSE(translated.has_value()) << c.portable << " -> " << translated.value_or("");
    }
  }
}

// Cmd gives the Super form first and a Control twin second. "Cmd+Ctrl+F" stays single, as its twin
// would hold Control twice, and "Super+W" gets no twin.
TEST(Accelerator, CommandKeyAlsoAnswersToControl) {
  struct Case {
    const char* portable;
    std::vector<std::string> gtk;
  };
  const Case cases[] = {
      {"Cmd+W", {"<Super>w", "<Control>w"}},
      {"Command+Shift+N", {"<Super><Shift>n", "<Control><Shift>n"}},
      {"CmdOrCtrl+Q", {"<Primary>q"}},
      {"Super+W", {"<Super>w"}},
      {"Cmd+Ctrl+F", {"<Super><Control>f"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::to_gtk_accelerators(c.portable), c.gtk) << c.portable;
  }
  EXPECT_FALSE(shell::to_gtk_accelerators("Cmd+").has_value());
}

}  // namespace
