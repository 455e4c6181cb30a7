// The conversion's state machine: the checks on the decompressed text, the
// order in which their outcomes win, and when the copy is made.
//
// This is the seam between the engine's shared core and a build's driver.
// Everything here is free of files, threads and compression, and is pushed:
// the driver reads and decompresses the input, feeds the text in pieces,
// supplies a CopyTarget (where the copy's text goes) and, at the end, acts on
// the Outcome: publish the copy, report a result, or feed the text once more
// from its start (a second pass the driver runs, since only it can read the
// input again). The desktop driver is process.cpp (a file, a decompression
// thread, a compressed output file); another build drives the same machine
// with its own reader and compressor.
//
// The copy's states (ConvertedCopy::State) and what moves them. Conversion
// keeps the state each call on the copy returns, and this table is the whole
// of it:
//
//   state      event                                           next
//   ---------  ----------------------------------------------  ----------
//   Holding    a piece that fits under the hold limit          Holding
//   Holding    a piece past the hold limit (its text and all   ReadAgain
//              later pieces go to the spill, if there is one)
//   Holding    version decided (or the text ends): 44, valid   Writing
//              so far, no marker, the target opened the copy   (held text
//                                                              written first)
//   Holding    version decided (or the text ends) otherwise,   Off
//              or the target could not open the copy
//   Holding,   invalid UTF-8, or the newer-feature marker      Off
//   Writing,
//   ReadAgain
//   Writing    a piece                                         Writing
//   ReadAgain  a piece                                         ReadAgain
//   ReadAgain  version decided, not 44                         Off
//   ReadAgain  start_second_pass() after Outcome ReadAgain:    Writing
//              the target opened the copy (its failure is the
//              outcome instead)
//   Off        anything                                        Off
//
// At the end of the first pass, Writing gives Outcome CopyWritten and
// ReadAgain gives Outcome ReadAgain, unless an earlier check's outcome wins
// (checked_outcome() lists their order); Holding and Off have given their
// outcome by then. The second pass keeps the copy Writing and compares its
// checks with the first pass's at its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "vtproj/base/text_sink.h"
#include "vtproj/base/utf8.h"
#include "vtproj/catalogue/messages.h"
#include "vtproj/core/converted_copy.h"
#include "vtproj/core/result_texts.h"
#include "vtproj/xml/marker_search.h"
#include "vtproj/xml/xml_version.h"

namespace vtproj {

inline constexpr std::string_view kNewerMaskMarker = "KQ.ORVT KQMask2";
// The decompression failure when the second reading of the input does not
// give the text of the first.
inline constexpr std::string_view kInputChangedDescription =
    "the file changed while it was being read";

// Whether a version read from a file is the one that is converted.
bool is_convertible(const VersionResult& version);

// Where the copy goes; the driver provides it.
class CopyTarget {
 public:
  virtual ~CopyTarget() = default;
  // The text needs a copy: name it, check nothing is in its place, create
  // it. Returns the sink for the copy's text, or the failure's result (which
  // is reported only if every check on the text passes).
  virtual std::variant<TextSink*, ProcessResult> open() = 0;
  // The copy will not be published: drop it. May come without open().
  virtual void discard() = 0;
};

class Conversion {
 public:
  struct Outcome {
    enum class Kind {
      Result,       // `result` is the outcome
      CopyWritten,  // the whole copy went to the sink: end and publish it
      ReadAgain,    // call start_second_pass() and feed the text again
    };
    Kind kind = Kind::Result;
    ProcessResult result;
  };

  // `input_can_be_read_again`: whether the driver can read the input again
  // for a second pass. If it cannot and more text comes before the version
  // than is held back, `spill` (when given) takes the whole text, and the
  // driver feeds the second pass from the spill; without a spill, everything
  // before the version is held back in memory, however long.
  Conversion(const Messages& messages, CopyTarget& target, bool input_can_be_read_again,
             TextSink* spill = nullptr);
  ~Conversion();

  // The next piece of decompressed text; may take the piece's bytes.
  void feed(std::string& piece);
  // The text has ended; `read_error` describes a failure to read or
  // decompress it (empty when none).
  Outcome finish(std::string_view read_error);

  // After ReadAgain: opens the copy for the second pass. Then feed() the
  // text from its start and finish() again. Returns the failure's result
  // when the copy cannot be opened. The second pass runs the same checks;
  // unless it gives the same text (same checks' outcome, length and CRC-32),
  // it ends as a decompression failure (kInputChangedDescription).
  std::optional<ProcessResult> start_second_pass();

 private:
  struct TextChecks;

  void on_version_decided();
  void stop_copy();
  Outcome checked_outcome(std::string_view read_error, bool valid_text) const;
  Outcome second_pass_outcome(std::string_view read_error);

  ResultTexts texts_;
  CopyTarget& target_;

  std::unique_ptr<TextChecks> first_;
  std::unique_ptr<TextChecks> second_;  // during the second pass
  ConvertedCopy copy_;
  // The state the copy's last call returned (see the table above).
  ConvertedCopy::State copy_state_ = ConvertedCopy::State::Holding;
  std::optional<ProcessResult> open_failure_;  // found early, reported in order
};

}  // namespace vtproj
