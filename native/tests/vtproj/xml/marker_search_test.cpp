/*
 * Checks that StreamingSearch reports a marker only when its bytes stand side by side in the text,
 * however that text is divided between calls to feed.
 */
#include "vtproj/xml/marker_search.h"

#include <gtest/gtest.h>

namespace vtproj {
namespace {

constexpr std::string_view kMarker = "KQ.ORVT KQMask2";

// The cuts must satisfy first_cut <= second_cut, because the middle length is an unsigned
// difference. Equal cuts feed an empty middle piece.
bool found_in_pieces(std::string_view text, std::size_t first_cut, std::size_t second_cut) {
  StreamingSearch search(kMarker);
  search.feed(text.substr(0, first_cut));
  search.feed(text.substr(first_cut, second_cut - first_cut));
  search.feed(text.substr(second_cut));
  return search.found();
}

TEST(StreamingSearch, FindsTheMarkerWhereverThePiecesAreCut) {
  const std::string text = "<a b=\"x\">" + std::string(kMarker) + "</a>";
  for (std::size_t first = 0; first <= text.size(); ++first) {
    for (std::size_t second = first; second <= text.size(); ++second) {
      ASSERT_TRUE(found_in_pieces(text, first, second)) << first << "," << second;
    }
  }
}

TEST(StreamingSearch, DoesNotJoinTextFromFarApart) {
  // The two halves of the marker are never next to each other.
  const std::string text = "KQ.ORVT " + std::string(40, 'x') + "KQMask2";
  for (std::size_t first = 0; first <= text.size(); ++first) {
    // Passing the same cut twice leaves the middle piece empty, so this tries each division into
    // two pieces.
    ASSERT_FALSE(found_in_pieces(text, first, first)) << first;
  }
}

TEST(StreamingSearch, KeepsTheSeamAcrossManyTinyPieces) {
  StreamingSearch search(kMarker);
  const std::string text = "zz" + std::string(kMarker);
  // The marker is spread over 15 calls here, so a partial match has to survive more than one seam.
  for (char c : text) search.feed(std::string_view(&c, 1));
  EXPECT_TRUE(search.found());
}

}  // namespace
}  // namespace vtproj
