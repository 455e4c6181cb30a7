// The message catalogue: every user-facing text of the tool, loaded once from
// resources/messages.toml and read-only afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "vtproj/catalogue/error_text_keys.h"
#include "vtproj/catalogue/success_text_keys.h"
#include "vtproj/catalogue/ui_text_keys.h"

namespace vtproj {

// One field per key of error_text_keys.h, in its order, the optional ones last.
struct ErrorMessages {
#define VTPROJ_ERROR_TEXT_FIELD(key) std::string key;
#define VTPROJ_OPTIONAL_ERROR_TEXT_FIELD(key, shipped_text) std::string key;
  VTPROJ_ERROR_TEXT_KEYS(VTPROJ_ERROR_TEXT_FIELD)
  VTPROJ_OPTIONAL_ERROR_TEXT_KEYS(VTPROJ_OPTIONAL_ERROR_TEXT_FIELD)
#undef VTPROJ_OPTIONAL_ERROR_TEXT_FIELD
#undef VTPROJ_ERROR_TEXT_FIELD
};

// One field per key of success_text_keys.h, in its order.
struct SuccessMessages {
#define VTPROJ_SUCCESS_TEXT_FIELD(key) std::string key;
  VTPROJ_SUCCESS_TEXT_KEYS(VTPROJ_SUCCESS_TEXT_FIELD)
#undef VTPROJ_SUCCESS_TEXT_FIELD
};

// One field per key of ui_text_keys.h (both lists), in its order.
struct UIMessages {
#define VTPROJ_UI_TEXT_FIELD(key) std::string key;
#define VTPROJ_OPTIONAL_UI_TEXT_FIELD(key, shipped_text) std::string key;
  VTPROJ_UI_TEXT_KEYS(VTPROJ_UI_TEXT_FIELD)
  VTPROJ_OPTIONAL_UI_TEXT_KEYS(VTPROJ_OPTIONAL_UI_TEXT_FIELD)
#undef VTPROJ_OPTIONAL_UI_TEXT_FIELD
#undef VTPROJ_UI_TEXT_FIELD
};

struct Messages {
  ErrorMessages errors;
  SuccessMessages success;
  UIMessages ui;
};

// Where the application keeps its resources. The window shell and the command
// line each supply their own; resolving only builds a path, it never looks at
// the file. Returns the path, or a description of why the resource directory
// cannot be determined.
class ResourceLocator {
 public:
  virtual ~ResourceLocator() = default;
  virtual std::variant<std::filesystem::path, std::string> resolve(
      std::string_view relative_path) const = 0;
};

inline constexpr std::string_view kMessagesResource = "resources/messages.toml";

// Loads the catalogue through the locator. On failure returns a text that
// begins "CRITICAL ERROR: " and says which step failed.
std::variant<Messages, std::string> load_messages(const ResourceLocator& locator);

// Same, from a file path the caller already has (the command line's --messages).
// Only a regular file of at most kMaxCatalogueBytes is read; anything else (a
// folder, a pipe, a device) fails at the read step without waiting on it.
std::variant<Messages, std::string> load_messages_from_file(
    const std::filesystem::path& file);

// Same, from catalogue text already in memory (a file's content, or a
// catalogue built into a program): the size and UTF-8 checks of the read step,
// then parse_messages. Failure texts as for a file.
std::variant<Messages, std::string> load_messages_from_text(std::string_view text);

// The parse step alone: read_catalogue (catalogue_reader.h) with the
// [errors], [success] and [ui] tables. Never throws.
std::variant<Messages, std::string> parse_messages(std::string_view toml_text);

// Far above what a catalogue holds (about 4 KiB), far below what would take
// noticeable time or memory.
inline constexpr std::size_t kMaxCatalogueBytes = 1024 * 1024;

// The page texts as a compact JSON object, keys in the order of ui_text_keys.h.
std::string get_ui_messages(const Messages& messages);

}  // namespace vtproj
