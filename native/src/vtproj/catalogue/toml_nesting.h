// How deeply a TOML text nests its tables, arrays and keys, measured without
// parsing it. The TOML reader builds and frees nested tables recursively, so a
// key of thousands of dotted parts exhausts the stack; the catalogue loader
// measures first and refuses what no catalogue needs.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace vtproj {

// Counts one level per table of a header or a key (each dotted part), per
// array and per inline table. Returns the 1-based line where nesting first
// goes beyond `limit`, or nothing. Text that is not valid TOML is measured as
// far as it resembles TOML; the reader reports its faults afterwards.
std::optional<std::size_t> find_toml_nesting_beyond(std::string_view text, std::size_t limit);

}  // namespace vtproj
