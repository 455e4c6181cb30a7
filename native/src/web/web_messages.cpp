#include "web/web_messages.h"

#include <toml++/toml.h>

namespace web {
namespace {

constexpr std::string_view kParseFailed = "CRITICAL ERROR: Failed to parse messages.toml: ";
constexpr std::string_view kParseSuffix = ". Check TOML syntax.";
constexpr std::string_view kTable = "web";

struct Field {
  const char* key;
  std::string WebMessages::*member;
};

constexpr Field kFields[] = {
    {"fixed_download", &WebMessages::fixed_download},
    {"folder_access_question", &WebMessages::folder_access_question},
    {"folder_access_detail", &WebMessages::folder_access_detail},
    {"button_choose_folder", &WebMessages::button_choose_folder},
    {"button_download_instead", &WebMessages::button_download_instead},
    {"button_download", &WebMessages::button_download},
    {"button_download_all", &WebMessages::button_download_all},
    {"download_all_name", &WebMessages::download_all_name},
    {"app_description", &WebMessages::app_description},
    {"converter_unavailable", &WebMessages::converter_unavailable},
    {"app_short_name", &WebMessages::app_short_name},
    {"update_ready", &WebMessages::update_ready},
};

std::string failure(const std::string& fault) {
  return std::string(kParseFailed) + fault + std::string(kParseSuffix);
}

}  // namespace

std::variant<WebMessages, std::string> parse_web_messages(std::string_view toml_text) {
  toml::table document;
  try {
    document = toml::parse(toml_text);
  } catch (const toml::parse_error& error) {
    return failure(std::string(error.description()));
  }
  const toml::table* table = document[kTable].as_table();
  if (table == nullptr) return failure("missing table `" + std::string(kTable) + "`");
  WebMessages messages;
  for (const auto& field : kFields) {
    const toml::node* entry = table->get(field.key);
    if (entry == nullptr) {
      return failure("missing key `" + std::string(field.key) + "` in table `" +
                     std::string(kTable) + "`");
    }
    const auto* text = entry->as_string();
    if (text == nullptr) {
      return failure("key `" + std::string(kTable) + "." + field.key + "` must be a string");
    }
    messages.*field.member = text->get();
  }
  return messages;
}

nlohmann::ordered_json web_messages_json(const WebMessages& messages) {
  nlohmann::ordered_json texts = nlohmann::ordered_json::object();
  for (const auto& field : kFields) texts[field.key] = messages.*field.member;
  return texts;
}

}  // namespace web
