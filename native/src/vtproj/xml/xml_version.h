// Reading the project format version from the first <Project> start tag, and
// rewriting Version="44" to Version="43".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "vtproj/catalogue/error_key.h"
#include "vtproj/catalogue/messages.h"

namespace vtproj {

// The format version whose projects are converted, and the version their
// copies are written in; as numbers, and as the digits a file spells them in.
inline constexpr std::uint32_t kSourceVersion = 44;
inline constexpr std::uint32_t kTargetVersion = 43;
inline constexpr std::string_view kSourceVersionText = "44";
inline constexpr std::string_view kTargetVersionText = "43";

// Whether `text` is the decimal digits of `number`, at compile time.
constexpr bool spells_version(std::string_view text, std::uint32_t number) {
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return !text.empty() && value == number;
}
static_assert(spells_version(kSourceVersionText, kSourceVersion));
static_assert(spells_version(kTargetVersionText, kTargetVersion));

// Why no version could be read: the failure's catalogue key and its finished,
// user-ready text.
struct VersionError {
  ErrorKey key;
  std::string text;
  bool operator==(const VersionError&) const = default;
};

// Either the version number or why there is none.
using VersionResult = std::variant<std::uint32_t, VersionError>;

// Where the Version attribute's value sits in the document, so a caller can
// rewrite the value itself when the plain text replacement cannot reach it
// (single quotes, spaces around '=', "+44", character references...).
struct VersionValueSpan {
  std::uint64_t begin = 0;  // absolute byte offset of the first value byte
  std::uint64_t end = 0;    // one past the last value byte (closing quote)
  char quote = '"';
};

// Incremental version reader: feed the decompressed document piece by piece,
// cut anywhere; the outcome is the same as for the whole text at once.
// Comments, text, CDATA, processing instructions, DOCTYPE and other start tags
// are scanned, not kept: memory holds the names of the open elements, the end
// tag being read and, once found, the first <Project> start tag.
class VersionReader {
 public:
  explicit VersionReader(const ErrorMessages& errors);
  ~VersionReader();
  VersionReader(const VersionReader&) = delete;
  VersionReader& operator=(const VersionReader&) = delete;

  // Hands the next piece of the document to the reader. Returns true once the
  // outcome is decided; later pieces are then ignored.
  bool feed(std::string_view piece);
  // The document has ended; decides the outcome if it is not decided yet.
  void finish();

  bool decided() const;
  // Valid once decided().
  const VersionResult& result() const;
  // Set when the version was read successfully.
  const std::optional<VersionValueSpan>& value_span() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

VersionResult extract_version_from_xml(std::string_view text, const ErrorMessages& errors);

// Every non-overlapping occurrence of Version="44" becomes Version="43".
std::string replace_version_in_xml(std::string_view text);

// The same rewrite over a document that arrives in pieces: an occurrence split
// across pieces is still found. Output length always equals input length.
class VersionRewriter {
 public:
  // Appends to `out` the rewritten bytes that are final so far; the last few
  // bytes of a piece may be held back until the next piece shows how they go on.
  void feed(std::string_view piece, std::string& out);
  // Appends whatever was held back.
  void finish(std::string& out);

 private:
  std::string pending_;
};

}  // namespace vtproj
