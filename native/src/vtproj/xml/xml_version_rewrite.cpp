// The Version="44" -> Version="43" rewrite, whole-text and streaming.
#include <algorithm>
#include <cstring>

#include "vtproj/xml/xml_version.h"

namespace vtproj {
namespace {

constexpr std::string_view kSearch = "Version=\"44\"";
constexpr std::string_view kReplacement = "Version=\"43\"";
constexpr std::size_t kDigitAt = 10;  // the one digit the rewrite changes
// 'V' occurs only at the start of the search text, so occurrences can never
// overlap and a partial occurrence always starts at a 'V'.
static_assert(kSearch.find('V', 1) == std::string_view::npos);
// The texts above spell the two versions; only the last digit differs.
static_assert(kSearch.substr(9, 2) == kSourceVersionText);
static_assert(kReplacement.substr(9, 2) == kTargetVersionText);
static_assert(kSearch.substr(0, kDigitAt) == kReplacement.substr(0, kDigitAt) &&
              kSearch.substr(kDigitAt + 1) == kReplacement.substr(kDigitAt + 1));

// memchr for the rare 'V' and a compare beats a general substring search
// here: occurrences are frequent, and restarting memmem after each one costs
// more than the scan itself.
const char* find_search_text(const char* from, const char* end) {
  while (end - from >= static_cast<std::ptrdiff_t>(kSearch.size())) {
    const char* v = static_cast<const char*>(
        std::memchr(from, 'V', static_cast<std::size_t>(end - from) - (kSearch.size() - 1)));
    if (v == nullptr) return nullptr;
    if (std::memcmp(v + 1, kSearch.data() + 1, kSearch.size() - 1) == 0) return v;
    from = v + 1;
  }
  return nullptr;
}

// Rewrites every occurrence inside [begin, end) of a buffer the caller has
// already filled with the original bytes.
void patch_occurrences(char* begin, char* end) {
  for (const char* hit = find_search_text(begin, end); hit != nullptr;
       hit = find_search_text(hit + kSearch.size(), end)) {
    begin[hit - begin + kDigitAt] = kReplacement[kDigitAt];
  }
}

// Length of the longest proper prefix of the search text that ends `text`.
std::size_t partial_tail(std::string_view text) {
  std::size_t window = std::min(text.size(), kSearch.size() - 1);
  std::size_t v = text.substr(text.size() - window).rfind('V');
  if (v == std::string_view::npos) return 0;
  std::string_view tail = text.substr(text.size() - window + v);
  return kSearch.starts_with(tail) ? tail.size() : 0;
}

}  // namespace

std::string replace_version_in_xml(std::string_view text) {
  std::string out(text);
  patch_occurrences(out.data(), out.data() + out.size());
  return out;
}

void VersionRewriter::feed(std::string_view piece, std::string& out) {
  if (!pending_.empty()) {
    // pending_ is a proper prefix of the search text: either the piece
    // completes it, extends it, or proves it is plain text.
    std::size_t missing = kSearch.size() - pending_.size();
    std::string_view head = piece.substr(0, missing);
    if (kSearch.substr(pending_.size()).starts_with(head)) {
      if (head.size() < missing) {
        pending_.append(head);
        return;
      }
      out.append(kReplacement);
      pending_.clear();
      piece.remove_prefix(missing);
    } else {
      out.append(pending_);
      pending_.clear();
    }
  }
  std::size_t held = partial_tail(piece);
  std::size_t emit = piece.size() - held;
  std::size_t start = out.size();
  out.append(piece.substr(0, emit));
  patch_occurrences(out.data() + start, out.data() + out.size());
  pending_.assign(piece.substr(emit));
}

void VersionRewriter::finish(std::string& out) {
  out.append(pending_);
  pending_.clear();
}

}  // namespace vtproj
