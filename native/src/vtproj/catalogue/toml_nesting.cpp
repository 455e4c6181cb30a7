#include "vtproj/catalogue/toml_nesting.h"

#include <algorithm>
#include <vector>

namespace vtproj {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A single pass with an explicit stack of open arrays and inline tables, so
// that the measuring itself never recurses.
class NestingScanner {
 public:
  NestingScanner(std::string_view text, std::size_t limit) : text_(text), limit_(limit) {}

  std::optional<std::size_t> run() {
    while (!too_deep_) {
      skip_blank_lines();
      if (at_end()) break;
      if (peek() == '[') {
        read_header();
      } else {
        const std::size_t depth = table_depth_ + read_key();
        if (!check(depth)) break;
        if (peek() == '=') {
          ++pos_;
          read_value(depth);
        }
      }
      skip_rest_of_line();
    }
    if (!too_deep_) return std::nullopt;
    return static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + pos_, '\n')) + 1;
  }

 private:
  enum class Open { Array, InlineTable };
  struct Container {
    Open kind;
    std::size_t depth;  // of the array or table itself
  };

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return at_end() ? '\0' : text_[pos_]; }
  bool starts_with(std::string_view s) const {
    return !at_end() && text_.substr(pos_).starts_with(s);
  }

  bool check(std::size_t depth) {
    if (depth > limit_) too_deep_ = true;
    return !too_deep_;
  }

  void skip_blanks() {
    while (!at_end() && is_blank(peek())) ++pos_;
  }
  void skip_comment() {
    while (!at_end() && peek() != '\n') ++pos_;
  }
  // Blanks, line breaks and comments: what may separate statements, and array
  // elements.
  void skip_blank_lines() {
    while (!at_end()) {
      if (is_blank(peek()) || peek() == '\n') {
        ++pos_;
      } else if (peek() == '#') {
        skip_comment();
      } else {
        break;
      }
    }
  }
  void skip_rest_of_line() {
    skip_comment();
  }

  // A quoted string of any of the four kinds, from its opening quote.
  void skip_string() {
    const char quote = peek();
    const bool escapes = quote == '"';
    const std::string_view triple = escapes ? "\"\"\"" : "'''";
    if (starts_with(triple)) {
      pos_ += 3;
      while (!at_end() && !starts_with(triple)) pos_ += (escapes && peek() == '\\') ? 2 : 1;
      pos_ = std::min(text_.size(), pos_ + 3);
      // Up to two quotes may end the content just before the closing three.
      for (int extra = 0; extra < 2 && peek() == quote; ++extra) ++pos_;
      return;
    }
    ++pos_;
    while (!at_end() && peek() != quote && peek() != '\n') pos_ += (escapes && peek() == '\\') ? 2 : 1;
    if (peek() == quote) ++pos_;
    pos_ = std::min(pos_, text_.size());
  }

  // A key, bare, quoted or dotted, up to what follows it; returns its parts.
  std::size_t read_key() {
    std::size_t parts = 1;
    while (!at_end()) {
      const char c = peek();
      if (c == '"' || c == '\'') {
        skip_string();
      } else if (c == '.') {
        ++parts;
        ++pos_;
      } else if (c == '=' || c == ']' || c == '}' || c == ',' || c == '#' || c == '\n') {
        break;
      } else {
        ++pos_;
      }
    }
    return parts;
  }

  void read_header() {
    ++pos_;
    const bool array_of_tables = peek() == '[';
    if (array_of_tables) ++pos_;
    // An array of tables is one level more: the array, then its table.
    table_depth_ = read_key() + (array_of_tables ? 1 : 0);
    check(table_depth_);
  }

  // One value of a key at `depth`, with whatever arrays and inline tables it
  // opens; ends after the value's last closing bracket.
  void read_value(std::size_t depth) {
    std::vector<Container> open;
    std::size_t value_depth = depth;  // of the value about to be read
    bool expect_key = false;
    while (!at_end() && !too_deep_) {
      if (open.empty()) {
        skip_blanks();
      } else {
        skip_blank_lines();
      }
      if (at_end()) return;
      if (expect_key && peek() != '}') {
        value_depth = open.back().depth + read_key();
        if (!check(value_depth)) return;
        if (peek() == '=') ++pos_;
        expect_key = false;
        continue;
      }
      const char c = peek();
      if (c == '[' || c == '{') {
        ++pos_;
        const bool table = c == '{';
        open.push_back({table ? Open::InlineTable : Open::Array, value_depth});
        // Array elements sit one level below the array; a table's keys add
        // their parts to the table's level.
        if (!table && !check(value_depth + 1)) return;
        value_depth = open.back().depth + (table ? 0 : 1);
        expect_key = table;
        continue;
      }
      if (c == ']' || c == '}') {
        ++pos_;
        if (!open.empty()) open.pop_back();
        if (open.empty()) return;
        continue;
      }
      if (c == ',') {
        ++pos_;
        if (open.empty()) return;
        expect_key = open.back().kind == Open::InlineTable;
        if (!expect_key) value_depth = open.back().depth + 1;
        continue;
      }
      if (open.empty() && (c == '\n' || c == '#')) return;
      if (c == '"' || c == '\'') {
        skip_string();
      } else {
        // A number, date, boolean or stray character.
        while (!at_end() && !is_blank(peek()) &&
               std::string_view(",[]{}\n#\"'").find(peek()) == std::string_view::npos) {
          ++pos_;
        }
      }
      if (open.empty()) return;
    }
  }

  std::string_view text_;
  std::size_t limit_;
  std::size_t pos_ = 0;
  std::size_t table_depth_ = 0;
  bool too_deep_ = false;
};

}  // namespace

std::optional<std::size_t> find_toml_nesting_beyond(std::string_view text, std::size_t limit) {
  return NestingScanner(text, limit).run();
}

}  // namespace vtproj
