/*
 * Moves text pieces to a sink, choosing by state whether each is kept, spilled, written or
 * ignored. Written text passes through the rewriter and then the patch, which counts offsets from
 * the start of the text, so pieces must arrive in order and without gaps.
 */
#include "vtproj/core/converted_copy.h"

#include <utility>

namespace vtproj {

ConvertedCopy::State ConvertedCopy::feed(std::string& piece) {
  switch (state_) {
    case State::Holding:
      // A total exactly at the limit is still held. The piece that passes it is spilled after the
      // held ones, so the spill keeps the text's order.
      if (held_back_size_ + piece.size() > hold_limit_) {
        state_ = State::ReadAgain;
        if (spill_) {
          for (const auto& held : held_back_) spill_->write(held);
          spill_->write(piece);
        }
        std::vector<std::string>().swap(held_back_);
        held_back_size_ = 0;
      } else {
        held_back_size_ += piece.size();
        held_back_.push_back(std::move(piece));
        piece.clear();
      }
      break;
    case State::Writing:
      write(piece);
      break;
    case State::ReadAgain:
      if (spill_) spill_->write(piece);
      break;
    case State::Off:
      break;
  }
  return state_;
}

ConvertedCopy::State ConvertedCopy::start(TextSink& sink,
                                          std::optional<VersionValueSpan> span) {
  sink_ = &sink;
  spill_ = nullptr;
  span_ = span;
  // Read before the state changes: only Holding has kept text to write, while after ReadAgain the
  // text is fed again.
  const bool replay = state_ == State::Holding;
  state_ = State::Writing;
  if (!replay) return state_;
  std::vector<std::string> held = std::move(held_back_);
  held_back_size_ = 0;
  for (auto& piece : held) {
    write(piece);
    std::string().swap(piece);
  }
  return state_;
}

void ConvertedCopy::finish() {
  if (state_ != State::Writing) return;
  rewritten_.clear();
  rewriter_.finish(rewritten_);
  patch(rewritten_);
}

ConvertedCopy::State ConvertedCopy::stop() {
  state_ = State::Off;
  spill_ = nullptr;
  std::vector<std::string>().swap(held_back_);
  held_back_size_ = 0;
  sink_ = nullptr;
  return state_;
}

void ConvertedCopy::write(std::string_view piece) {
  rewritten_.clear();
  rewriter_.feed(piece, rewritten_);
  patch(rewritten_);
}

// Replaces the bytes of the project's version value with the target version, whatever form
// the value was written in; `text` continues the rewritten text.
void ConvertedCopy::patch(std::string_view text) {
  if (text.empty()) return;
  const std::uint64_t start = offset_;
  offset_ += text.size();
  if (!span_ || offset_ <= span_->begin || start >= span_->end) {
    sink_->write(text);
    return;
  }
  // With a value at 100 to 102 and text covering 90 to 110, this writes 10 bytes, the target
  // version, then the text from index 12. A value split across pieces is replaced once, at its
  // first part.
  if (span_->begin > start) sink_->write(text.substr(0, span_->begin - start));
  if (!value_written_) {
    sink_->write(kTargetVersionText);
    value_written_ = true;
  }
  if (span_->end < offset_) sink_->write(text.substr(span_->end - start));
}

}  // namespace vtproj
