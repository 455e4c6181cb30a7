#include "vtproj/catalogue/messages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <nlohmann/json.hpp>

#include "vtproj/base/os_error.h"
#include "vtproj/base/owned_fd.h"
#include "vtproj/base/utf8.h"
#include "vtproj/catalogue/catalogue_reader.h"

namespace vtproj {
namespace {

constexpr std::string_view kResolveFailed = "CRITICAL ERROR: Failed to resolve messages.toml path: ";
constexpr std::string_view kReadFailed = "CRITICAL ERROR: Failed to read messages.toml: ";

constexpr TextField<ErrorMessages> kErrorFields[] = {
#define VTPROJ_ERROR_TEXT_ENTRY(key) {#key, &ErrorMessages::key},
#define VTPROJ_OPTIONAL_ERROR_TEXT_ENTRY(key, shipped_text) {#key, &ErrorMessages::key, shipped_text},
    VTPROJ_ERROR_TEXT_KEYS(VTPROJ_ERROR_TEXT_ENTRY)
    VTPROJ_OPTIONAL_ERROR_TEXT_KEYS(VTPROJ_OPTIONAL_ERROR_TEXT_ENTRY)
#undef VTPROJ_OPTIONAL_ERROR_TEXT_ENTRY
#undef VTPROJ_ERROR_TEXT_ENTRY
};

constexpr TextField<SuccessMessages> kSuccessFields[] = {
#define VTPROJ_SUCCESS_TEXT_ENTRY(key) {#key, &SuccessMessages::key},
    VTPROJ_SUCCESS_TEXT_KEYS(VTPROJ_SUCCESS_TEXT_ENTRY)
#undef VTPROJ_SUCCESS_TEXT_ENTRY
};

// In the order the page receives them.
constexpr TextField<UIMessages> kUiFields[] = {
#define VTPROJ_UI_TEXT_ENTRY(key) {#key, &UIMessages::key},
#define VTPROJ_OPTIONAL_UI_TEXT_ENTRY(key, shipped_text) {#key, &UIMessages::key, shipped_text},
    VTPROJ_UI_TEXT_KEYS(VTPROJ_UI_TEXT_ENTRY)
    VTPROJ_OPTIONAL_UI_TEXT_KEYS(VTPROJ_OPTIONAL_UI_TEXT_ENTRY)
#undef VTPROJ_OPTIONAL_UI_TEXT_ENTRY
#undef VTPROJ_UI_TEXT_ENTRY
};

std::string too_large_description() {
  return "the file is larger than " + std::to_string(kMaxCatalogueBytes) + " bytes";
}

// Reads the whole catalogue file into `text`, or returns why it cannot. The
// file is opened without blocking, so that a pipe or a device in its place is
// refused at once instead of waited on.
std::optional<std::string> read_catalogue_file(const std::filesystem::path& file,
                                               std::string& text) {
  const OwnedFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  // errno must be read before any other call can overwrite it.
  if (!fd.valid()) return describe_os_error(errno);
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return describe_os_error(errno);
  // Opening a folder read-only succeeds, so it is caught here and gets the system's own wording
  // instead of the general one below.
  if (S_ISDIR(status.st_mode)) return describe_os_error(EISDIR);
  if (!S_ISREG(status.st_mode)) return std::string("not a regular file");
  if (static_cast<std::uint64_t>(status.st_size) > kMaxCatalogueBytes) {
    return too_large_description();
  }
  // One byte more than allowed tells a file that grew since fstat.
  text.resize(kMaxCatalogueBytes + 1);
  std::size_t filled = 0;
  // A read may deliver less than asked, so the loop runs until end of file or a full buffer. A
  // file of exactly 1048576 bytes leaves one byte free and passes; one more byte fills the buffer
  // and is refused below.
  while (filled < text.size()) {
    const ssize_t got = ::read(fd.get(), text.data() + filled, text.size() - filled);
    if (got == 0) break;
    if (got < 0) {
      // A signal interrupted the call before any data arrived; nothing is lost by asking again.
      if (errno == EINTR) continue;
      return describe_os_error(errno);
    }
    filled += static_cast<std::size_t>(got);
  }
  if (filled > kMaxCatalogueBytes) return too_large_description();
  text.resize(filled);
  return std::nullopt;
}

}  // namespace

std::variant<Messages, std::string> parse_messages(std::string_view toml_text) {
  Messages messages;
  const auto failure = read_catalogue(toml_text, [&](const CatalogueDocument& document) {
    // The first fault ends the reading: later tables are skipped, and the partly filled `messages`
    // is dropped in favour of the failure text.
    std::optional<std::string> fault = document.read_table("errors", kErrorFields, messages.errors);
    if (!fault) fault = document.read_table("success", kSuccessFields, messages.success);
    if (!fault) fault = document.read_table("ui", kUiFields, messages.ui);
    return fault;
  });
  if (failure) return *failure;
  return messages;
}

std::variant<Messages, std::string> load_messages_from_text(std::string_view text) {
  // The cheap length test comes first, so the UTF-8 scan never runs over more than
  // kMaxCatalogueBytes.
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
  // The ordered variant keeps insertion order, where plain nlohmann::json would sort the keys.
  // dump() throws on invalid UTF-8, which load_messages_from_text refuses before parsing.
  nlohmann::ordered_json texts = nlohmann::ordered_json::object();
  for (const auto& field : kUiFields) texts[field.key] = messages.ui.*field.member;
  return texts.dump();
}

}  // namespace vtproj
