/*
 * Carries the [web] texts from catalogue TOML into a WebMessages and out again as JSON. Both
 * directions walk kFields, so the key list alone decides which texts exist and in what order they
 * are sent.
 */
#include "web/web_messages.h"

#include "vtproj/catalogue/catalogue_reader.h"

namespace web {
namespace {

constexpr vtproj::TextField<WebMessages> kFields[] = {
#define VTPROJ_WEB_TEXT_ENTRY(key) {#key, &WebMessages::key},
    VTPROJ_WEB_TEXT_KEYS(VTPROJ_WEB_TEXT_ENTRY)
#undef VTPROJ_WEB_TEXT_ENTRY
};

}  // namespace

std::variant<WebMessages, std::string> parse_web_messages(std::string_view toml_text) {
  WebMessages messages;
  const auto failure =
      vtproj::read_catalogue(toml_text, [&](const vtproj::CatalogueDocument& document) {
        return document.read_table("web", kFields, messages);
      });
  // On a failure the caller gets the text alone; whatever was already read into messages is
  // dropped.
  if (failure) return *failure;
  return messages;
}

nlohmann::ordered_json web_messages_json(const WebMessages& messages) {
  nlohmann::ordered_json texts = nlohmann::ordered_json::object();
  for (const auto& field : kFields) texts[field.key] = messages.*field.member;
  return texts;
}

}  // namespace web
