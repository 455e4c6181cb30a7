// The converted copy's text: held back while the version is unknown, then
// rewritten and handed to a text sink.
//
// Held back: whether a copy is made is known only once the version has been
// read from the first <Project> start tag, normally within the first few
// KiB. Until then the text is kept, up to 8 MiB: far more than any real
// project puts before that tag, and small enough to keep for any file. Past
// it (state ReadAgain), a file that can be read again is read a second time
// from its start for the copy; an input that cannot (a pipe, a device) has
// its text spilled, all of it, to an unnamed temporary file that the second
// pass reads instead. Either way memory stays bounded (process.h gives the
// whole pipeline's account of threads, queues and memory).
//
// Two rewrites, stacked: VersionRewriter turns every Version="44" into
// Version="43" (same length, so every byte keeps its offset), then the
// version patch replaces the project's own version value, wherever the
// version reader found it, by 43 (reaching forms the plain rewrite cannot:
// single quotes, "+44", character references). Because the first rewrite
// keeps the length, the offsets the reader recorded in the decompressed text
// are still right in the rewritten text. The patch may change the length,
// and it is the last step.
//
// Free of files, threads and compression: this, like the Conversion that
// drives it, is shared by every build of the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vtproj/base/text_sink.h"
#include "vtproj/xml/xml_version.h"

namespace vtproj {

inline constexpr std::size_t kMaxHeldBackText = 8 * 1024 * 1024;

class ConvertedCopy {
 public:
  enum class State {
    Holding,    // the version is not known yet: pieces are kept
    Writing,    // the rewritten text goes to the sink
    ReadAgain,  // more text came before the version than is held back
                // (and went to the spill, if there is one)
    Off,        // no copy is made
  };

  // `hold_limit`: the most text held back before ReadAgain. `spill`, when
  // given, then takes the text held so far and every later piece.
  ConvertedCopy(std::size_t hold_limit, TextSink* spill)
      : hold_limit_(hold_limit), spill_(spill) {}

  // Each call that can move the copy returns the state it leaves the copy
  // in; conversion.h lists every transition, and its caller keeps that state
  // rather than asking for it.

  // The next piece of text. While Holding, takes the piece's bytes (leaving
  // it empty); otherwise leaves the piece to the caller. Moves from Holding
  // to ReadAgain when the piece passes the hold limit; else keeps the state.
  [[nodiscard]] State feed(std::string& piece);
  // The version is 44, its value at `span`: from Holding, writes what was
  // held back and from then on every piece; from ReadAgain, every piece of
  // the text fed again from its start. Returns Writing.
  [[nodiscard]] State start(TextSink& sink, std::optional<VersionValueSpan> span);
  // The text has ended: writes what the rewriter still holds.
  void finish();
  // No copy will be made: drops what is held and stops spilling. Returns Off.
  [[nodiscard]] State stop();

 private:
  void write(std::string_view piece);
  void patch(std::string_view text);

  std::size_t hold_limit_;
  TextSink* spill_;
  State state_ = State::Holding;
  std::vector<std::string> held_back_;
  std::size_t held_back_size_ = 0;

  TextSink* sink_ = nullptr;
  VersionRewriter rewriter_;
  std::string rewritten_;
  // The version patch: where the value sits, how far the text has come.
  std::optional<VersionValueSpan> span_;
  std::uint64_t offset_ = 0;
  bool value_written_ = false;
};

}  // namespace vtproj
