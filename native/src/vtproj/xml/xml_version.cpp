#include "vtproj/xml/xml_version.h"

#include <utility>

#include "vtproj/xml/xml_attributes.h"
#include "vtproj/xml/xml_pull_reader.h"
#include "vtproj/xml/xml_unescape.h"

namespace vtproj {
namespace {

constexpr std::string_view kProjectElement = "Project";
constexpr std::string_view kVersionAttribute = "Version";

// An optional single '+', then one or more ASCII digits, at most 4294967295.
std::optional<std::uint32_t> parse_version_number(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Tested per digit so that a long run of digits cannot wrap the 64-bit value: 4294967296 is
    // refused at its final 6.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

struct VersionReader::State {
  explicit State(const ErrorMessages& e) : errors(e), reader(kProjectElement) {}

  void decide(VersionResult r) {
    result = std::move(r);
    decided = true;
  }

  // The failure `key`: its text alone, or followed by ": " and the reader's
  // description.
  void fail(ErrorKey key) { decide(VersionError{key, text_of(errors, key)}); }
  void fail(ErrorKey key, std::string_view description) {
    decide(VersionError{key, text_of(errors, key) + ": " + std::string(description)});
  }

  // Decides the outcome from the reader's final status.
  void conclude() {
    switch (reader.status()) {
      case XmlPullReader::Status::reading: return;
      case XmlPullReader::Status::fault:
        fail(ErrorKey::xml_parsing, reader.fault());
        return;
      case XmlPullReader::Status::ended:
        fail(ErrorKey::version_not_found);
        return;
      case XmlPullReader::Status::found:
        read_project_tag();
        return;
    }
  }

  void read_project_tag() {
    const std::string& tag = reader.tag_content();
    auto parsed = parse_xml_attributes(tag);
    if (auto* fault = std::get_if<std::string>(&parsed)) {
      fail(ErrorKey::failed_parse_xml_attrs, *fault);
      return;
    }
    for (const XmlAttribute& attr : std::get<std::vector<XmlAttribute>>(parsed)) {
      if (attr.key(tag) != kVersionAttribute) continue;
      XmlUnescapeResult value = unescape_xml_value(attr.raw_value(tag));
      if (!value.ok()) {
        fail(ErrorKey::failed_unescape_attr, value.error);
        return;
      }
      std::optional<std::uint32_t> version = parse_version_number(value.value);
      if (!version) break;
      span = VersionValueSpan{reader.tag_content_offset() + attr.value_begin,
                              reader.tag_content_offset() + attr.value_end, attr.quote};
      decide(*version);
      return;
    }
    fail(ErrorKey::version_not_found);
  }

  // Held by reference, so the messages must outlive the reader.
  const ErrorMessages& errors;
  XmlPullReader reader;
  bool decided = false;
  VersionResult result;
  std::optional<VersionValueSpan> span;
};

VersionReader::VersionReader(const ErrorMessages& errors) : state_(std::make_unique<State>(errors)) {}

// Defined here because destroying the unique_ptr needs State as a complete type, which the header
// only declares.
VersionReader::~VersionReader() = default;

bool VersionReader::feed(std::string_view piece) {
  if (state_->decided) return true;
  state_->reader.feed(piece);
  state_->conclude();
  return state_->decided;
}

void VersionReader::finish() {
  if (state_->decided) return;
  state_->reader.finish();
  state_->conclude();
}

bool VersionReader::decided() const { return state_->decided; }

const VersionResult& VersionReader::result() const { return state_->result; }

const std::optional<VersionValueSpan>& VersionReader::value_span() const { return state_->span; }

VersionResult extract_version_from_xml(std::string_view text, const ErrorMessages& errors) {
  VersionReader reader(errors);
  reader.feed(text);
  reader.finish();
  return reader.result();
}

}  // namespace vtproj
