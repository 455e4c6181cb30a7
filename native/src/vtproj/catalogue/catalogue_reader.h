// The one reader of the catalogue's TOML text, shared by every table of
// texts (the desktop's [errors], [success] and [ui], the browser edition's
// [web]), so that each is measured, parsed and refused in the same words. The
// TOML reader itself stays inside this unit.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vtproj {

// The catalogue needs two levels (table, key); a few more leave room for
// ignored extras. The TOML reader recurses once per level.
inline constexpr std::size_t kMaxCatalogueNesting = 8;

// One key of a table of texts and the member of `Record` its text fills.
// A key with a `fallback` is optional: a table without it gets that text.
template <typename Record>
struct TextField {
  const char* key;
  std::string Record::*member;
  const char* fallback = nullptr;
};

// A parsed catalogue, read table by table.
class CatalogueDocument {
 public:
  CatalogueDocument(CatalogueDocument&&) noexcept;
  ~CatalogueDocument();

  // Fills `record` from table `name`, one field per key; returns a
  // description of the first missing or mistyped entry, or nothing.
  template <typename Record, std::size_t N>
  std::optional<std::string> read_table(std::string_view name, const TextField<Record> (&fields)[N],
                                        Record& record) const {
    for (const auto& field : fields) {
      if (auto fault = read_text(name, field.key, field.fallback, record.*field.member)) {
        return fault;
      }
    }
    return std::nullopt;
  }

 private:
  struct Tables;
  explicit CatalogueDocument(std::unique_ptr<Tables> tables);
  // `fallback`: the text for a missing key, or null when the key is required.
  std::optional<std::string> read_text(std::string_view table, std::string_view key,
                                       const char* fallback, std::string& text) const;
  friend std::optional<std::string> read_catalogue(
      std::string_view, const std::function<std::optional<std::string>(const CatalogueDocument&)>&);

  std::unique_ptr<Tables> tables_;
};

// Refuses text nested deeper than kMaxCatalogueNesting before the TOML reader
// sees it, parses it, and hands the document to `read`, which fills its
// records and returns the fault of the first table that lacks a text. Returns
// nothing on success, or the parse step's failure text:
// "CRITICAL ERROR: Failed to parse messages.toml: <fault>. Check TOML syntax."
// (so also when the reader runs out of memory). Never throws.
std::optional<std::string> read_catalogue(
    std::string_view toml_text,
    const std::function<std::optional<std::string>(const CatalogueDocument&)>& read);

}  // namespace vtproj
