// The catalogue's [web] table: texts only the browser edition shows. The
// desktop program ignores this table; the browser edition's build refuses a
// catalogue that lacks any of them, in the words the desktop uses for its own
// catalogue failures (both read through vtproj/catalogue/catalogue_reader.h).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

#include "web/web_text_keys.h"

namespace web {

// One field per key of web_text_keys.h, in its order.
struct WebMessages {
#define VTPROJ_WEB_TEXT_FIELD(key) std::string key;
  VTPROJ_WEB_TEXT_KEYS(VTPROJ_WEB_TEXT_FIELD)
#undef VTPROJ_WEB_TEXT_FIELD
};

// Reads the [web] table of catalogue text; the failure text on a fault.
std::variant<WebMessages, std::string> parse_web_messages(std::string_view toml_text);

// The texts as a JSON object, keys in the order of web_text_keys.h.
nlohmann::ordered_json web_messages_json(const WebMessages& messages);

}  // namespace web
