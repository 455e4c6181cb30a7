// The catalogue's [web] table: texts only the browser edition shows. The
// desktop program ignores this table; the browser edition's build refuses a
// catalogue that lacks any of them, worded as the desktop words its own
// catalogue failures.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

namespace web {

struct WebMessages {
  // Result text for a copy offered as a download, followed by ": " and the
  // name it is offered under.
  std::string fixed_download;
  // The question before a batch whose folder the browser may write into, and
  // what granting it means.
  std::string folder_access_question;
  std::string folder_access_detail;
  // Its two answers.
  std::string button_choose_folder;
  std::string button_download_instead;
  // The notifications' buttons that save one copy, or a batch's copies as one
  // archive, and that archive's name.
  std::string button_download;
  std::string button_download_all;
  std::string download_all_name;
  // The page's description in the browser, in place of the desktop's.
  std::string app_description;
  // The result of a file the browser's converter could not take.
  std::string converter_unavailable;
  // The installed app's short name, and the notice that a newer version was
  // fetched and waits for the next visit.
  std::string app_short_name;
  std::string update_ready;
};

// Reads the [web] table of catalogue text; the failure text on a fault.
std::variant<WebMessages, std::string> parse_web_messages(std::string_view toml_text);

// The texts as a JSON object, keys in the order above.
nlohmann::ordered_json web_messages_json(const WebMessages& messages);

}  // namespace web
