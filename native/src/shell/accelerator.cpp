/*
 * Translates portable shortcuts such as "Ctrl+Shift+S" into GTK's form, "<Control><Shift>s". The
 * text is split at plus signs; the last part is the key and those before it are looked up as
 * modifiers. A text that breaks these rules gives nullopt, not a partial result.
 */
#include "shell/accelerator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace shell {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::optional<std::string_view> gtk_modifier(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kModifiers{{
      {"cmdorctrl", "<Primary>"},
      {"commandorcontrol", "<Primary>"},
      {"cmd", "<Super>"},
      {"command", "<Super>"},
      {"super", "<Super>"},
      {"meta", "<Super>"},
      {"ctrl", "<Control>"},
      {"control", "<Control>"},
      {"alt", "<Alt>"},
      {"option", "<Alt>"},
      {"shift", "<Shift>"},
  }};
  const std::string key = lower(name);
  for (const auto& [portable, gtk] : kModifiers) {
    if (key == portable) return gtk;
  }
  return std::nullopt;
}

// Always returns at least one part, so callers may use back(). The parts are views into `text`. A
// trailing plus, as in "Ctrl+", yields an empty last part, which is refused as a key.
std::vector<std::string_view> split_on_plus(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = text.find('+', start);
    if (plus == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    // "Ctrl++" names the plus key itself.
    if (plus + 1 == text.size() && plus == start) {
      parts.push_back(text.substr(plus));
      return parts;
    }
    parts.push_back(text.substr(start, plus - start));
    start = plus + 1;
  }
}

}  // namespace

std::optional<std::string> to_gtk_accelerator(std::string_view portable) {
  const std::vector<std::string_view> parts = split_on_plus(portable);
  const std::string_view key = parts.back();
  if (key.empty()) return std::nullopt;

  std::string result;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const auto modifier = gtk_modifier(parts[i]);
    // Duplicates are found by their GTK form, so "Ctrl+Control+A" is refused although the names
    // differ.
    if (!modifier || result.find(*modifier) != std::string::npos) return std::nullopt;
    result += *modifier;
  }
  // Refuses a shortcut made of modifiers only, such as "Ctrl+Shift".
  if (gtk_modifier(key)) return std::nullopt;
  if (key == "+") return result + "plus";
  // Single characters are lowered, "Q" to "q"; longer key names such as "F5" keep their case.
  result += key.size() == 1 ? lower(key) : std::string(key);
  return result;
}

// Gives a shortcut written with Cmd a second form using Control: "Cmd+Q" yields "<Super>q" and
// "<Control>q". "Super+Q" yields just the first, which is why the original names are examined
// again.
std::optional<std::vector<std::string>> to_gtk_accelerators(std::string_view portable) {
  auto translated = to_gtk_accelerator(portable);
  if (!translated) return std::nullopt;
  std::vector<std::string> all{*translated};
  bool command = false;
  const std::vector<std::string_view> parts = split_on_plus(portable);
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string name = lower(parts[i]);
    if (name == "cmd" || name == "command") command = true;
  }
  const std::size_t super = translated->find("<Super>");
  // With Control or Primary already present, as in "Cmd+Ctrl+Q", the replacement would only double
  // up that modifier.
  if (command && translated->find("<Control>") == std::string::npos &&
      translated->find("<Primary>") == std::string::npos) {
    // Here `super` is a valid position, since Cmd was translated to "<Super>", whose length is 7.
    all.push_back(std::string(*translated).replace(super, 7, "<Control>"));
  }
  return all;
}

}  // namespace shell
