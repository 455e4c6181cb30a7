#include "vtproj/catalogue/messages.h"

#include <toml++/toml.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "vtproj/base/os_error.h"
#include "vtproj/base/owned_fd.h"
#include "vtproj/base/utf8.h"
#include "vtproj/catalogue/toml_nesting.h"

namespace vtproj {
namespace {

constexpr std::string_view kResolveFailed = "CRITICAL ERROR: Failed to resolve messages.toml path: ";
constexpr std::string_view kReadFailed = "CRITICAL ERROR: Failed to read messages.toml: ";
constexpr std::string_view kParseFailed = "CRITICAL ERROR: Failed to parse messages.toml: ";
constexpr std::string_view kParseSuffix = ". Check TOML syntax.";

// One table of the catalogue: its name and, per key, the field it fills.
template <typename Record>
struct Field {
  const char* key;
  std::string Record::*member;
};

constexpr Field<ErrorMessages> kErrorFields[] = {
    {"file_not_exists", &ErrorMessages::file_not_exists},
    {"not_vtproj_file", &ErrorMessages::not_vtproj_file},
    {"failed_open_file", &ErrorMessages::failed_open_file},
    {"failed_decompress", &ErrorMessages::failed_decompress},
    {"failed_decompress_hint", &ErrorMessages::failed_decompress_hint},
    {"failed_parse_xml_attrs", &ErrorMessages::failed_parse_xml_attrs},
    {"failed_unescape_attr", &ErrorMessages::failed_unescape_attr},
    {"xml_parsing", &ErrorMessages::xml_parsing},
    {"version_not_found", &ErrorMessages::version_not_found},
    {"unsupported_version", &ErrorMessages::unsupported_version},
    {"unsupported_version_hint", &ErrorMessages::unsupported_version_hint},
    {"contains_mask2", &ErrorMessages::contains_mask2},
    {"no_parent_dir", &ErrorMessages::no_parent_dir},
    {"output_exists", &ErrorMessages::output_exists},
    {"output_exists_hint", &ErrorMessages::output_exists_hint},
    {"failed_create_output", &ErrorMessages::failed_create_output},
    {"failed_write_compressed", &ErrorMessages::failed_write_compressed},
    {"failed_finalize_compression", &ErrorMessages::failed_finalize_compression},
    {"internal_fault", &ErrorMessages::internal_fault},
};

constexpr Field<SuccessMessages> kSuccessFields[] = {
    {"fixed", &SuccessMessages::fixed},
    {"already_fixed", &SuccessMessages::already_fixed},
};

// In the order the page receives them.
constexpr Field<UIMessages> kUiFields[] = {
#define VTPROJ_UI_TEXT_ENTRY(key) {#key, &UIMessages::key},
    VTPROJ_UI_TEXT_KEYS(VTPROJ_UI_TEXT_ENTRY)
#undef VTPROJ_UI_TEXT_ENTRY
};

// Fills `record` from table `name` of the document; returns a description of
// the first missing or mistyped entry, or nothing on success.
template <typename Record, std::size_t N>
std::optional<std::string> read_table(const toml::table& document, std::string_view name,
                                      const Field<Record> (&fields)[N], Record& record) {
  const toml::node* node = document.get(name);
  if (node == nullptr) return "missing table `" + std::string(name) + "`";
  const toml::table* table = node->as_table();
  if (table == nullptr) return "`" + std::string(name) + "` is not a table";
  for (const auto& field : fields) {
    const toml::node* entry = table->get(field.key);
    if (entry == nullptr) {
      return "missing key `" + std::string(field.key) + "` in table `" + std::string(name) + "`";
    }
    const auto* text = entry->as_string();
    if (text == nullptr) {
      return "key `" + std::string(name) + "." + field.key + "` must be a string, not " +
             std::string(toml::impl::node_type_friendly_names[static_cast<int>(entry->type())]);
    }
    record.*field.member = text->get();
  }
  return std::nullopt;
}

std::string describe_parse_error(const toml::parse_error& error) {
  std::ostringstream out;
  out << error.description() << " (line " << error.source().begin.line << ", column "
      << error.source().begin.column << ")";
  return out.str();
}

std::string too_large_description() {
  return "the file is larger than " + std::to_string(kMaxCatalogueBytes) + " bytes";
}

// Reads the whole catalogue file into `text`, or returns why it cannot. The
// file is opened without blocking, so that a pipe or a device in its place is
// refused at once instead of waited on.
std::optional<std::string> read_catalogue_file(const std::filesystem::path& file,
                                               std::string& text) {
  const OwnedFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return describe_os_error(errno);
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return describe_os_error(errno);
  if (S_ISDIR(status.st_mode)) return describe_os_error(EISDIR);
  if (!S_ISREG(status.st_mode)) return std::string("not a regular file");
  if (static_cast<std::uint64_t>(status.st_size) > kMaxCatalogueBytes) {
    return too_large_description();
  }
  // One byte more than allowed tells a file that grew since fstat.
  text.resize(kMaxCatalogueBytes + 1);
  std::size_t filled = 0;
  while (filled < text.size()) {
    const ssize_t got = ::read(fd.get(), text.data() + filled, text.size() - filled);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return describe_os_error(errno);
    }
    filled += static_cast<std::size_t>(got);
  }
  if (filled > kMaxCatalogueBytes) return too_large_description();
  text.resize(filled);
  return std::nullopt;
}

std::variant<Messages, std::string> parse_document(std::string_view toml_text) {
  if (auto line = find_toml_nesting_beyond(toml_text, kMaxCatalogueNesting)) {
    return std::string(kParseFailed) + "keys or values nested deeper than " +
           std::to_string(kMaxCatalogueNesting) + " levels (line " + std::to_string(*line) + ")" +
           std::string(kParseSuffix);
  }
  toml::table document;
  try {
    document = toml::parse(toml_text);
  } catch (const toml::parse_error& error) {
    return std::string(kParseFailed) + describe_parse_error(error) + std::string(kParseSuffix);
  }
  Messages messages;
  std::optional<std::string> fault = read_table(document, "errors", kErrorFields, messages.errors);
  if (!fault) fault = read_table(document, "success", kSuccessFields, messages.success);
  if (!fault) fault = read_table(document, "ui", kUiFields, messages.ui);
  if (fault) return std::string(kParseFailed) + *fault + std::string(kParseSuffix);
  return messages;
}

}  // namespace

std::variant<Messages, std::string> parse_messages(std::string_view toml_text) {
  // Whatever else can fail inside the reader (memory, above all) fails the
  // step like a syntax fault rather than ending the program.
  try {
    return parse_document(toml_text);
  } catch (const std::exception& error) {
    return std::string(kParseFailed) + error.what() + std::string(kParseSuffix);
  }
}

std::variant<Messages, std::string> load_messages_from_text(std::string_view text) {
  if (text.size() > kMaxCatalogueBytes) return std::string(kReadFailed) + too_large_description();
  if (!is_valid_utf8(text)) return std::string(kReadFailed) + std::string(kInvalidUtf8Description);
  return parse_messages(text);
}

std::variant<Messages, std::string> load_messages_from_file(const std::filesystem::path& file) {
  std::string text;
  try {
    if (auto failure = read_catalogue_file(file, text)) return std::string(kReadFailed) + *failure;
  } catch (const std::exception& error) {
    return std::string(kReadFailed) + error.what();
  }
  return load_messages_from_text(text);
}

std::variant<Messages, std::string> load_messages(const ResourceLocator& locator) {
  auto resolved = locator.resolve(kMessagesResource);
  if (auto* error = std::get_if<std::string>(&resolved)) {
    return std::string(kResolveFailed) + *error;
  }
  return load_messages_from_file(std::get<std::filesystem::path>(resolved));
}

std::string get_ui_messages(const Messages& messages) {
  nlohmann::ordered_json texts = nlohmann::ordered_json::object();
  for (const auto& field : kUiFields) texts[field.key] = messages.ui.*field.member;
  return texts.dump();
}

}  // namespace vtproj
