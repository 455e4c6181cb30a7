// Fuzzes the version reader and the rewrite with documents cut into pieces:
// whatever the cut, they must agree with reading the whole text at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vtproj/xml/xml_version.h"

namespace {

// Empty texts: the outcomes compare the same whatever the catalogue says.
const vtproj::ErrorMessages kErrors{};

// The first byte picks the piece sizes; the rest is the document.
std::size_t piece_size(std::uint8_t seed, std::size_t index) {
  return 1 + (seed * 31u + index * 7u) % (seed % 64 + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t seed = data[0];
  const std::string_view doc(reinterpret_cast<const char*>(data) + 1, size - 1);

  const vtproj::VersionResult whole = vtproj::extract_version_from_xml(doc, kErrors);
  vtproj::VersionReader reader(kErrors);
  vtproj::VersionRewriter rewriter;
  std::string rewritten;
  for (std::size_t at = 0, index = 0; at < doc.size(); ++index) {
    const std::string_view piece = doc.substr(at, piece_size(seed, index));
    reader.feed(piece);
    rewriter.feed(piece, rewritten);
    at += piece.size();
  }
  reader.finish();
  rewriter.finish(rewritten);

  if (!reader.decided() || reader.result() != whole) std::abort();
  if (rewritten != vtproj::replace_version_in_xml(doc)) std::abort();
  return 0;
}
