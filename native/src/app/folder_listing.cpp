#include "app/folder_listing.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "vtproj/base/utf8.h"

namespace app {

namespace {

constexpr char kNameNotUtf8[] = "its name is not valid UTF-8";

}  // namespace

std::string list_folder_projects(const std::string& path, const vtproj::WalkBounds& bounds) {
  struct stat info {};
  // A link to a folder, dropped itself, is walked, as the command line walks
  // a link it is given.
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return nlohmann::json{{"folder", false}}.dump();
  }
  nlohmann::json entries = nlohmann::json::array();
  auto failure = [&](const std::string& entry, const std::string& error) {
    entries.push_back({{"path", vtproj::to_text_lossy(entry)}, {"failure", error}});
    return true;
  };
  const vtproj::BoundedWalk walk = vtproj::walk_folder_within(
      path, bounds,
      [&](const std::string& file, int, const std::string&) {
        if (!vtproj::is_valid_utf8(file)) return failure(file, kNameNotUtf8);
        entries.push_back({{"path", file}});
        return true;
      },
      failure);
  const nlohmann::json bounded =
      walk.bound_reached
          ? nlohmann::json{{"entries", bounds.max_entries}, {"depth", bounds.max_depth}}
          : nlohmann::json(false);
  return nlohmann::json{{"folder", true}, {"entries", std::move(entries)}, {"bounded", bounded}}
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace app
