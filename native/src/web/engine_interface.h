// The codes the browser edition's WebAssembly modules and their workers
// exchange, declared once: engine_exports.cpp and deflate_exports.cpp use
// these types in their exported functions, and page/scripts/engine-interface.mjs
// writes the workers' TypeScript (the same enums, and the modules' function
// types) from this file and those functions' declarations.
//
// Keep each enum in this form (`enum class Name : int {`, one `Member = N,`
// per line, a `//` comment line above for its documentation), and each size
// as `inline constexpr int kName = ...;` (numbers, `*` and `+` only) below a
// `//` comment line: the generator reads them as written.
#pragma once

namespace web {

// The most bytes of the file the conversion worker gives vt_input() at once.
inline constexpr int kInputPieceBytes = 256 * 1024;

// The buffer a block of the copy leaves the engine in: the largest block
// (512 KiB of text) and its dictionary (32 KiB), so any buffer takes any block.
inline constexpr int kBlockBufferBytes = 512 * 1024 + 32 * 1024;

// How far a pass over the file has come: what vt_input() and vt_run() return.
enum class Step : int {
  // The file's result is ready (vt_text()).
  ResultReady = 0,
  // The copy is complete: take its last blocks, then publish it.
  CopyWritten = 1,
  // Call vt_second_pass(), then stream the file again from its first byte.
  ReadAgain = 2,
  // Every byte given so far is used: give the next ones.
  NeedInput = 3,
  // Take the copy's blocks (vt_block()), then call vt_run().
  OutputReady = 4,
};

// What vt_block() says is ready.
enum class BlockKind : int {
  // No block yet.
  None = 0,
  // A block of the copy, not its last.
  Block = 1,
  // The copy's last block: the copy is complete.
  Last = 2,
};

// What became of a complete copy (vt_published()); its detail in the buffer.
enum class PublishOutcome : int {
  // Written beside the input; detail: the path shown.
  Written = 0,
  // Offered as a download; detail: the file name.
  Downloaded = 1,
  // Something is at the output path; detail: the path shown.
  Exists = 2,
  // Detail: the browser's description.
  CreateFailed = 3,
  // Detail: the browser's description.
  WriteFailed = 4,
  // Detail: the browser's description.
  FinalizeFailed = 5,
  // A deflated block did not inflate back to its text: nothing was
  // published. Detail: none.
  CheckFailed = 6,
};

// Why a file could not be read at all (vt_unreadable()).
enum class Unreadable : int {
  // The file is gone.
  Gone = 0,
  // It cannot be opened; the buffer holds the browser's description.
  CannotOpen = 1,
};

// Whether a call's text is what was asked for, or a failure or refusal
// worded for the user (vt_load_catalogue(), vt_output_name(), vt_second_pass()).
enum class Answer : int {
  // The text is what was asked for.
  Done = 0,
  // The text is the failure, or the file's result.
  Refused = 1,
};

// What vd_deflate() returns.
enum class Deflated : int {
  // The block is deflated: vd_output(), vd_crc().
  Done = 0,
  // There was no memory for it.
  OutOfMemory = 1,
  // The deflated block did not inflate back to its text: the copy must not
  // be published.
  CheckFailed = 2,
};

}  // namespace web
