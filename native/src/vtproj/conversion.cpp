/*
 * Decides what becomes of one project text that arrives in pieces, while a converted copy is
 * produced alongside. Each piece of the first pass goes through the UTF-8, version and marker
 * checks and then to the copy, which is started or stopped as soon as the checks allow. finish()
 * turns the collected findings into a result, a written copy, or a request to read the input
 * again. In that last case the caller calls start_second_pass(), feeds the text once more and
 * calls finish() again.
 */
#include "vtproj/conversion.h"

#include <cerrno>
#include <limits>

#include "vtproj/os_error.h"

namespace vtproj {

// A result that holds an error text instead of a number yields a null pointer and so counts as not
// convertible.
bool is_convertible(const VersionResult& version) {
  const auto* number = std::get_if<std::uint32_t>(&version);
  return number && *number == kConvertedVersion;
}

// Only an input that can be read again gets a limit on held-back text; any other has no second
// pass to fall back on, so its limit is the largest size_t.
Conversion::Conversion(const Messages& messages, CopyTarget& target,
                       bool input_can_be_read_again)
    : texts_(messages),
      target_(target),
      version_(messages.errors),
      copy_(input_can_be_read_again ? kMaxHeldBackText
                                    : std::numeric_limits<std::size_t>::max()) {}

// An undecided version counts as yes, because the marker may stand in text that arrives before the
// version is known.
bool Conversion::may_convert() const {
  return !version_.decided() || is_convertible(version_.result());
}

void Conversion::feed(std::string& piece) {
  if (second_pass_) {
    copy_.feed(piece);
    return;
  }
  if (utf8_.valid()) utf8_.feed(piece);
  if (!version_.decided()) version_.feed(piece);
  // The marker only matters for a file that is converted.
  if (!marker_.found() && may_convert()) marker_.feed(piece);
  // This runs again for every piece after a failed check, so stopping the copy and discarding the
  // target must bear repetition.
  if (!utf8_.valid() || marker_.found()) stop_copy();

  // The state is sampled before the piece is handed on, since feeding can move the copy from
  // Holding to ReadAgain.
  const bool holding = copy_.state() == ConvertedCopy::State::Holding;
  copy_.feed(piece);
  if (holding && version_.decided()) on_version_decided();
}

// Starts the copy once the version is known to be 44, unless the outcome is
// already known to be something else; a copy to be read again waits for the
// end of the first pass.
void Conversion::on_version_decided() {
  if (!is_convertible(version_.result()) || !utf8_.valid() || marker_.found()) {
    stop_copy();
    return;
  }
  if (copy_.state() == ConvertedCopy::State::ReadAgain) return;
  auto opened = target_.open();
  if (auto* failure = std::get_if<ProcessResult>(&opened)) {
    // The failure is kept, not reported at once: reading goes on, and a read error, invalid text
    // or a marker found later takes precedence over it.
    open_failure_ = std::move(*failure);
    stop_copy();
    return;
  }
  copy_.start(*std::get<TextSink*>(opened), version_.value_span());
}

void Conversion::stop_copy() {
  copy_.stop();
  target_.discard();
}

Conversion::Outcome Conversion::finish(std::string_view read_error) {
  if (second_pass_) {
    copy_.finish();
    if (!read_error.empty()) return {Outcome::Kind::Result, texts_.failed_decompress(read_error)};
    return {Outcome::Kind::CopyWritten, {}};
  }
  const bool valid_text = utf8_.finish();
  if (!version_.decided()) {
    version_.finish();
    // A version settled only by the end of the text has had no chance to start the copy, so that
    // happens here, before the copy is finished.
    if (copy_.state() == ConvertedCopy::State::Holding) on_version_decided();
  }
  copy_.finish();
  return checked_outcome(read_error, valid_text);
}

// The outcome, in the order of the checks.
Conversion::Outcome Conversion::checked_outcome(std::string_view read_error,
                                                bool valid_text) const {
  auto result = [](ProcessResult r) { return Outcome{Outcome::Kind::Result, std::move(r)}; };
  // A read error outranks everything, since checks on a text cut short prove little.
  if (!read_error.empty()) return result(texts_.failed_decompress(read_error));
  if (!valid_text) return result(texts_.failed_decompress(kInvalidUtf8Description));
  const VersionResult& version = version_.result();
  if (const auto* text = std::get_if<std::string>(&version)) {
    return result(ProcessResult::error(*text));
  }
  const std::uint32_t number = std::get<std::uint32_t>(version);
  // With 44 as the version to convert, 45 is unsupported and 43 counts as already fixed.
  if (number > kConvertedVersion) return result(texts_.unsupported_version());
  if (number < kConvertedVersion) return result(texts_.already_fixed());
  if (marker_.found()) return result(ProcessResult::error(texts_.errors().contains_mask2));
  if (open_failure_) return result(*open_failure_);
  switch (copy_.state()) {
    case ConvertedCopy::State::ReadAgain:
      return {Outcome::Kind::ReadAgain, {}};
    case ConvertedCopy::State::Writing:
      return {Outcome::Kind::CopyWritten, {}};
    case ConvertedCopy::State::Holding:
    case ConvertedCopy::State::Off:
      break;
  }
  // Every path that leaves no copy open has returned its outcome before.
  return result(texts_.failed_decompress(describe_os_error(EIO)));
}

std::optional<ProcessResult> Conversion::start_second_pass() {
  auto opened = target_.open();
  if (auto* failure = std::get_if<ProcessResult>(&opened)) return std::move(*failure);
  // Set only after the target has opened, so a failed open leaves the object in its first pass.
  // The version's position is reused from that pass, as feed() no longer runs the checks.
  second_pass_ = true;
  copy_.start(*std::get<TextSink*>(opened), version_.value_span());
  return std::nullopt;
}

}  // namespace vtproj
