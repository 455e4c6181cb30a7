#include "vtproj/core/conversion.h"

#include <limits>
#include <tuple>

#include "vtproj/gzip/crc32.h"


namespace vtproj {

bool is_convertible(const VersionResult& version) {
  const auto* number = std::get_if<std::uint32_t>(&version);
  return number && *number == kSourceVersion;
}

// What the checks learn from one reading of the text.
struct Conversion::TextChecks {
  explicit TextChecks(const ErrorMessages& errors) : version(errors) {}

  Utf8Validator utf8;
  VersionReader version;
  StreamingSearch marker{kNewerMaskMarker};
  // Length and CRC-32 of the text, so a second reading can be compared.
  std::uint64_t size = 0;
  std::uint32_t crc = 0;

  bool may_convert() const { return !version.decided() || is_convertible(version.result()); }

  void feed(std::string_view piece, bool with_crc) {
    if (utf8.valid()) utf8.feed(piece);
    if (!version.decided()) version.feed(piece);
    // The marker only matters for a file that is converted.
    if (!marker.found() && may_convert()) marker.feed(piece);
    size += piece.size();
    if (with_crc) crc = crc32_update(crc, piece.data(), piece.size());
  }

  // Ends the text; whether it is valid UTF-8.
  bool finish() {
    if (!version.decided()) version.finish();
    return utf8.finish();
  }
};

Conversion::Conversion(const Messages& messages, CopyTarget& target,
                       bool input_can_be_read_again, TextSink* spill)
    : texts_(messages),
      target_(target),
      first_(std::make_unique<TextChecks>(messages.errors)),
      copy_(input_can_be_read_again || spill ? kMaxHeldBackText
                                             : std::numeric_limits<std::size_t>::max(),
            input_can_be_read_again ? nullptr : spill) {}

Conversion::~Conversion() = default;

void Conversion::feed(std::string& piece) {
  using State = ConvertedCopy::State;
  if (second_) {
    second_->feed(piece, true);
    copy_state_ = copy_.feed(piece);
    return;
  }
  const bool version_was_open = !first_->version.decided();
  // The CRC-32 is needed only if the text may have to be read again.
  first_->feed(piece, copy_state_ == State::Holding || copy_state_ == State::ReadAgain);
  if (!first_->utf8.valid() || first_->marker.found()) stop_copy();

  copy_state_ = copy_.feed(piece);
  if (version_was_open && first_->version.decided()) on_version_decided();
}

// Once the version is known: starts the copy if it is 44, unless the outcome
// is already known to be something else, and stops it otherwise; a copy to be
// read again waits for the end of the first pass.
void Conversion::on_version_decided() {
  const TextChecks& checks = *first_;
  if (!is_convertible(checks.version.result()) || !checks.utf8.valid() || checks.marker.found()) {
    stop_copy();
    return;
  }
  if (copy_state_ == ConvertedCopy::State::ReadAgain) return;
  auto opened = target_.open();
  if (auto* failure = std::get_if<ProcessResult>(&opened)) {
    open_failure_ = std::move(*failure);
    stop_copy();
    return;
  }
  copy_state_ = copy_.start(*std::get<TextSink*>(opened), checks.version.value_span());
}

void Conversion::stop_copy() {
  copy_state_ = copy_.stop();
  target_.discard();
}

Conversion::Outcome Conversion::finish(std::string_view read_error) {
  if (second_) return second_pass_outcome(read_error);
  const bool version_was_open = !first_->version.decided();
  const bool valid_text = first_->finish();
  if (version_was_open) on_version_decided();
  copy_.finish();
  return checked_outcome(read_error, valid_text);
}

// The outcome, in the order of the checks.
Conversion::Outcome Conversion::checked_outcome(std::string_view read_error,
                                                bool valid_text) const {
  auto result = [](ProcessResult r) { return Outcome{Outcome::Kind::Result, std::move(r)}; };
  if (!read_error.empty()) return result(texts_.failed_decompress(read_error));
  if (!valid_text) return result(texts_.failed_decompress(kInvalidUtf8Description));
  const VersionResult& version = first_->version.result();
  if (const auto* failure = std::get_if<VersionError>(&version)) {
    return result(ProcessResult::error(failure->key, failure->text));
  }
  const std::uint32_t number = std::get<std::uint32_t>(version);
  if (number > kSourceVersion) return result(texts_.unsupported_version());
  if (number < kSourceVersion) return result(texts_.already_fixed());
  if (first_->marker.found()) return result(texts_.refusal(ErrorKey::contains_mask2));
  if (open_failure_) return result(*open_failure_);
  switch (copy_state_) {
    case ConvertedCopy::State::ReadAgain:
      return {Outcome::Kind::ReadAgain, {}};
    case ConvertedCopy::State::Writing:
      return {Outcome::Kind::CopyWritten, {}};
    case ConvertedCopy::State::Holding:
    case ConvertedCopy::State::Off:
      break;
  }
  // Every path that leaves no copy open has returned its outcome before.
  return result(texts_.internal_fault("conversion finished without a copy or an outcome"));
}

std::optional<ProcessResult> Conversion::start_second_pass() {
  auto opened = target_.open();
  if (auto* failure = std::get_if<ProcessResult>(&opened)) return std::move(*failure);
  second_ = std::make_unique<TextChecks>(texts_.errors());
  copy_state_ = copy_.start(*std::get<TextSink*>(opened), first_->version.value_span());
  return std::nullopt;
}

// The copy stands only if the second reading gave the text the first did.
Conversion::Outcome Conversion::second_pass_outcome(std::string_view read_error) {
  copy_.finish();
  const TextChecks& first = *first_;
  TextChecks& second = *second_;
  const bool valid_text = second.finish();
  const auto span = [](const TextChecks& checks) {
    const auto& value = checks.version.value_span();
    return value ? std::tuple(value->begin, value->end, value->quote) : std::tuple(std::uint64_t{0}, std::uint64_t{0}, '\0');
  };
  const bool same = valid_text && second.version.result() == first.version.result() &&
                    span(second) == span(first) && !second.marker.found() &&
                    second.size == first.size && second.crc == first.crc;
  if (read_error.empty() && same) return {Outcome::Kind::CopyWritten, {}};
  stop_copy();
  return {Outcome::Kind::Result,
          texts_.failed_decompress(read_error.empty() ? kInputChangedDescription : read_error)};
}

}  // namespace vtproj
