// The bridge session of the page loaded in a window. Each page load announces
// itself once ("ready") and gets a random token that its calls carry; a new
// document ends the session, so calls and answers of an earlier load of the
// page are dropped.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

class PageSession {
 public:
  // Starts the session of the current page load and returns its token, or
  // nothing when this load has one already: a second announcement never
  // replaces the live session.
  std::optional<std::string> start();

  // A new document is loading: the earlier page's token is void.
  void end() { token_.clear(); }

  // True for the live session's token only.
  bool accepts(std::string_view token) const { return !token_.empty() && token == token_; }

  // The live token; empty before the page announced itself.
  const std::string& token() const { return token_; }

 private:
  std::string token_;
};

}  // namespace shell
