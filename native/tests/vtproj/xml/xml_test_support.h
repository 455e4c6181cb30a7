// Helpers shared by the XML tests: catalogue texts that are easy to recognise
// in results, and readers/rewriters driven with the document cut into pieces.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "vtproj/xml/xml_version.h"

namespace vtproj::xml_test {

inline const ErrorMessages& test_errors() {
  static const ErrorMessages errors = [] {
    ErrorMessages e;
    e.xml_parsing = "XMLPARSE";
    e.failed_parse_xml_attrs = "ATTRS";
    e.failed_unescape_attr = "UNESCAPE";
    e.version_not_found = "NOTFOUND";
    return e;
  }();
  return errors;
}

// A result as one comparable text: "version N" or the error text.
inline std::string describe(const VersionResult& result) {
  if (const auto* version = std::get_if<std::uint32_t>(&result)) {
    return "version " + std::to_string(*version);
  }
  return std::get<VersionError>(result).text;
}

inline std::string describe(const std::optional<VersionValueSpan>& span) {
  if (!span) return "no span";
  return std::to_string(span->begin) + ".." + std::to_string(span->end) + " " + span->quote;
}

struct ReadOutcome {
  std::string result;
  std::string span;
};

inline ReadOutcome read_in_pieces(std::string_view doc, const std::vector<std::size_t>& sizes) {
  VersionReader reader(test_errors());
  std::size_t at = 0;
  for (std::size_t size : sizes) {
    reader.feed(doc.substr(at, size));
    at += size;
  }
  reader.feed(doc.substr(at));
  reader.finish();
  EXPECT_TRUE(reader.decided());
  return {describe(reader.result()), describe(reader.value_span())};
}

inline std::string rewrite_in_pieces(std::string_view doc, const std::vector<std::size_t>& sizes) {
  VersionRewriter rewriter;
  std::string out;
  std::size_t at = 0;
  for (std::size_t size : sizes) {
    rewriter.feed(doc.substr(at, size), out);
    at += size;
  }
  rewriter.feed(doc.substr(at), out);
  rewriter.finish(out);
  return out;
}

// Piece-size lists (summing to at most `length`) that cut a document everywhere: at every single position, into
// single bytes, and into random sizes (fixed seed, so failures repeat).
inline std::vector<std::vector<std::size_t>> splittings(std::size_t length) {
  std::vector<std::vector<std::size_t>> all;
  for (std::size_t cut = 0; cut <= length; ++cut) all.push_back({cut});
  all.push_back(std::vector<std::size_t>(length, 1));
  std::mt19937 random(length * 7919 + 17);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::size_t> sizes;
    std::uniform_int_distribution<std::size_t> size(0, round < 10 ? 4 : 40);
    for (std::size_t total = 0; total < length;) {
      sizes.push_back(std::min(size(random), length - total));
      total += sizes.back();
    }
    all.push_back(sizes);
  }
  return all;
}

// The reader gives the whole-text outcome however the document is cut.
inline void expect_same_in_pieces(std::string_view doc) {
  ReadOutcome whole = read_in_pieces(doc, {});
  for (const auto& sizes : splittings(doc.size())) {
    ReadOutcome pieces = read_in_pieces(doc, sizes);
    if (pieces.result != whole.result || pieces.span != whole.span) {
      std::string cut;
      for (std::size_t size : sizes) cut += std::to_string(size) + " ";
      ADD_FAILURE() << "document: " << doc << "\npieces: " << cut << "\nwhole: " << whole.result
                    << " / " << whole.span << "\nsplit: " << pieces.result << " / " << pieces.span;
      return;
    }
  }
}

}  // namespace vtproj::xml_test
