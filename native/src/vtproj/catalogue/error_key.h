// A failure's catalogue key as a value: which [errors] text names what went
// wrong, apart from that text's wording, so that a result can say what failed
// in a form that stays the same in every translation ("contains_mask2").
#pragma once

#include <string>
#include <string_view>

#include "vtproj/catalogue/messages.h"

namespace vtproj {

// One value per key of error_text_keys.h (both lists), named like it.
enum class ErrorKey {
#define VTPROJ_ERROR_KEY_VALUE(key) key,
#define VTPROJ_OPTIONAL_ERROR_KEY_VALUE(key, shipped_text) key,
  VTPROJ_ERROR_TEXT_KEYS(VTPROJ_ERROR_KEY_VALUE)
  VTPROJ_OPTIONAL_ERROR_TEXT_KEYS(VTPROJ_OPTIONAL_ERROR_KEY_VALUE)
#undef VTPROJ_OPTIONAL_ERROR_KEY_VALUE
#undef VTPROJ_ERROR_KEY_VALUE
};

// The key as the catalogue spells it.
std::string_view key_name(ErrorKey key);

// The key's text in `errors`.
const std::string& text_of(const ErrorMessages& errors, ErrorKey key);

}  // namespace vtproj
