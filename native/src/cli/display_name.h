// How paths and messages appear in the readable, line-oriented output.
#pragma once

#include <string>
#include <string_view>

namespace vtproj::cli {

// The path unchanged, unless it holds a control character, a bidirectional
// control or bytes that are not UTF-8: then in double quotes, with C-style
// escapes (\n, \t, \", \\, \xHH, \uHHHH), so that one line always stays one
// line and reads in the order of its bytes.
std::string display_name(std::string_view path);

// The text with its control characters and bidirectional controls written as
// escapes (no quotes).
std::string escape_control_characters(std::string_view text);

}  // namespace vtproj::cli
