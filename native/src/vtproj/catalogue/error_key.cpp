#include "vtproj/catalogue/error_key.h"

#include <cstddef>

namespace vtproj {
namespace {

struct KeyEntry {
  std::string_view name;
  std::string ErrorMessages::*text;
};

// In the order of ErrorKey's values.
constexpr KeyEntry kKeys[] = {
#define VTPROJ_ERROR_KEY_ENTRY(key) {#key, &ErrorMessages::key},
#define VTPROJ_OPTIONAL_ERROR_KEY_ENTRY(key, shipped_text) {#key, &ErrorMessages::key},
    VTPROJ_ERROR_TEXT_KEYS(VTPROJ_ERROR_KEY_ENTRY)
    VTPROJ_OPTIONAL_ERROR_TEXT_KEYS(VTPROJ_OPTIONAL_ERROR_KEY_ENTRY)
#undef VTPROJ_OPTIONAL_ERROR_KEY_ENTRY
#undef VTPROJ_ERROR_KEY_ENTRY
};

const KeyEntry& entry(ErrorKey key) { return kKeys[static_cast<std::size_t>(key)]; }

}  // namespace

std::string_view key_name(ErrorKey key) { return entry(key).name; }

const std::string& text_of(const ErrorMessages& errors, ErrorKey key) {
  return errors.*entry(key).text;
}

}  // namespace vtproj
