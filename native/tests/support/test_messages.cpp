#include "support/test_messages.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

namespace vtproj::testing {

const Messages& real_messages() {
  static const Messages messages = [] {
    auto loaded = load_messages_from_file(VTPROJ_SOURCE_DIR "/resources/messages.toml");
    if (auto* error = std::get_if<std::string>(&loaded)) {
      std::fprintf(stderr, "%s\n", error->c_str());
      std::abort();
    }
    return std::get<Messages>(std::move(loaded));
  }();
  return messages;
}

std::string shipped_catalogue() {
  std::ifstream in(VTPROJ_SOURCE_DIR "/resources/messages.toml", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string original_keys_catalogue() {
  static const std::set<std::string> kOriginalKeys = {
      // [errors]
      "file_not_exists", "not_vtproj_file", "failed_open_file", "failed_decompress",
      "failed_decompress_hint", "failed_parse_xml_attrs", "failed_unescape_attr", "xml_parsing",
      "version_not_found", "unsupported_version", "unsupported_version_hint", "contains_mask2",
      "no_parent_dir", "output_exists", "output_exists_hint", "failed_create_output",
      "failed_write_compressed", "failed_finalize_compression",
      // [success]
      "fixed", "already_fixed",
      // [ui]
      "app_title", "app_description", "app_instructions", "file_dialog_filter_name",
      "button_select_files", "button_reveal", "status_drop_files_here", "status_processing",
      "status_drop_vtproj_here", "status_or_click_below", "status_file_progress",
      "toast_only_vtproj_files", "toast_processing_with_ignored", "toast_fixed_count",
      "toast_did_not_need_fixing_count", "toast_error_count_singular", "toast_error_count_plural",
      "toast_files_processed_with_details", "toast_files_processed"};
  // The shipped catalogue has one "key = ..." line per text, and the
  // browser's [web] table, which the desktop does not read.
  std::istringstream in(shipped_catalogue());
  const std::regex header(R"(^\[(\w+)\]\s*$)"), entry(R"(^(\w+)\s*=)");
  std::string out;
  bool desktop_table = false;
  std::smatch match;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_match(line, match, header)) {
      desktop_table = match[1] != "web";
      if (desktop_table) out += line + "\n";
    } else if (desktop_table && std::regex_search(line, match, entry) &&
               kOriginalKeys.contains(match[1])) {
      out += line + "\n";
    }
  }
  return out;
}

}  // namespace vtproj::testing
