#include "vtproj/catalogue/catalogue_reader.h"

#include <toml++/toml.h>

#include <exception>
#include <sstream>

#include "vtproj/catalogue/toml_nesting.h"

namespace vtproj {
namespace {

constexpr std::string_view kParseFailed = "CRITICAL ERROR: Failed to parse messages.toml: ";
constexpr std::string_view kParseSuffix = ". Check TOML syntax.";

std::string parse_failure(std::string_view fault) {
  return std::string(kParseFailed) + std::string(fault) + std::string(kParseSuffix);
}

std::string describe_parse_error(const toml::parse_error& error) {
  std::ostringstream out;
  out << error.description() << " (line " << error.source().begin.line << ", column "
      << error.source().begin.column << ")";
  return out.str();
}

}  // namespace

// The destructor and move constructor are defaulted below this definition, because unique_ptr can
// delete only a complete type.
struct CatalogueDocument::Tables {
  toml::table document;
};

CatalogueDocument::CatalogueDocument(std::unique_ptr<Tables> tables) : tables_(std::move(tables)) {}
CatalogueDocument::CatalogueDocument(CatalogueDocument&&) noexcept = default;
CatalogueDocument::~CatalogueDocument() = default;

std::optional<std::string> CatalogueDocument::read_text(std::string_view table_name,
                                                        std::string_view key,
                                                        const char* fallback,
                                                        std::string& text) const {
  const toml::node* node = tables_->document.get(table_name);
  if (node == nullptr) return "missing table `" + std::string(table_name) + "`";
  const toml::table* table = node->as_table();
  if (table == nullptr) return "`" + std::string(table_name) + "` is not a table";
  const toml::node* entry = table->get(key);
  if (entry == nullptr && fallback != nullptr) {
    text = fallback;
    return std::nullopt;
  }
  if (entry == nullptr) {
    return "missing key `" + std::string(key) + "` in table `" + std::string(table_name) + "`";
  }
  const auto* value = entry->as_string();
  if (value == nullptr) {
    return "key `" + std::string(table_name) + "." + std::string(key) + "` must be a string, not " +
           std::string(toml::impl::node_type_friendly_names[static_cast<int>(entry->type())]);
  }
  text = value->get();
  return std::nullopt;
}

std::optional<std::string> read_catalogue(
    std::string_view toml_text,
    const std::function<std::optional<std::string>(const CatalogueDocument&)>& read) {
  // Whatever else can fail inside the reader (memory, above all) fails the
  // step like a syntax fault rather than ending the program.
  try {
    if (auto line = find_toml_nesting_beyond(toml_text, kMaxCatalogueNesting)) {
      return parse_failure("keys or values nested deeper than " +
                           std::to_string(kMaxCatalogueNesting) + " levels (line " +
                           std::to_string(*line) + ")");
    }
    auto tables = std::make_unique<CatalogueDocument::Tables>();
    // Caught here, ahead of the outer handler, because this type carries the line and column that
    // what() alone would not add.
    try {
      tables->document = toml::parse(toml_text);
    } catch (const toml::parse_error& error) {
      return parse_failure(describe_parse_error(error));
    }
    // The document is a temporary, destroyed once the callback returns, so the callback must copy
    // whatever it keeps; read_text already copies.
    if (auto fault = read(CatalogueDocument(std::move(tables)))) return parse_failure(*fault);
    return std::nullopt;
  } catch (const std::exception& error) {
    return parse_failure(error.what());
  }
}

}  // namespace vtproj
