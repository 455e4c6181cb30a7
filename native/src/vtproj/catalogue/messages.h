// The message catalogue: every user-facing text of the tool, loaded once from
// resources/messages.toml and read-only afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "vtproj/catalogue/ui_text_keys.h"

namespace vtproj {

struct ErrorMessages {
  std::string file_not_exists;
  std::string not_vtproj_file;
  std::string failed_open_file;
  std::string failed_decompress;
  std::string failed_decompress_hint;
  std::string failed_parse_xml_attrs;
  std::string failed_unescape_attr;
  std::string xml_parsing;
  std::string version_not_found;
  std::string unsupported_version;
  std::string unsupported_version_hint;
  std::string contains_mask2;
  std::string no_parent_dir;
  std::string output_exists;
  std::string output_exists_hint;
  std::string failed_create_output;
  std::string failed_write_compressed;
  std::string failed_finalize_compression;
  std::string internal_fault;
};

struct SuccessMessages {
  std::string fixed;
  std::string already_fixed;
};

// One field per key of ui_text_keys.h, in its order.
struct UIMessages {
#define VTPROJ_UI_TEXT_FIELD(key) std::string key;
  VTPROJ_UI_TEXT_KEYS(VTPROJ_UI_TEXT_FIELD)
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

// The parse step alone: refuses keys nested deeper than kMaxCatalogueNesting
// before the TOML reader sees them, then parses and maps the tables. Never
// throws.
std::variant<Messages, std::string> parse_messages(std::string_view toml_text);

// Far above what a catalogue holds (about 4 KiB), far below what would take
// noticeable time or memory.
inline constexpr std::size_t kMaxCatalogueBytes = 1024 * 1024;
// The catalogue needs two levels (table, key); a few more leave room for
// ignored extras. The TOML reader recurses once per level.
inline constexpr std::size_t kMaxCatalogueNesting = 8;

// The page texts as a compact JSON object, keys in the order of ui_text_keys.h.
std::string get_ui_messages(const Messages& messages);

}  // namespace vtproj
