// The options of one file's conversion on the desktop: compression threads,
// their priority, the wait for a named pipe's writer, what the caller hears
// while it runs, how it is stopped early; and, apart, the hooks that let
// tests act at known points of it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vtproj {

class StopRequest;

// Set by tests only; a default-constructed set does nothing.
struct ConvertHooks {
  // Called with the copy's path as shown, once the complete copy is on disk,
  // right before it is published.
  std::function<void(const std::string& output_path)> before_publish;
  // Called when the text came too late to be held back, right before the
  // input is read a second time.
  std::function<void()> between_passes;
  // Writes the unpublished copy under a hidden temporary name even where
  // unnamed files are supported, as on file systems without them.
  bool hidden_temporary_output = false;
  // Called on a compression thread with each deflated block of the copy
  // (its index, its bytes) before the block is checked; lets tests damage
  // one and see the copy refused.
  std::function<void(std::uint64_t block_index, char* deflated, std::size_t size)> tamper_with_block;
};

struct ConvertOptions {
  // Compression threads; 0 picks the number of processors.
  unsigned threads = 0;
  // Runs the engine's worker threads at a lower priority, so that a program
  // with a window stays responsive while a big file converts.
  bool background = false;
  // How long a named pipe may go without a writer before the file fails;
  // empty waits as long as it takes, as other Unix tools reading a pipe do.
  std::optional<std::chrono::milliseconds> pipe_writer_wait;
  // Optional progress report: called on the converting thread as the text
  // comes in, with the compressed bytes of the input read so far.
  std::function<void(std::uint64_t input_bytes_read)> on_input_read;
  // Called when the input is a named pipe, right before waiting for its
  // writer, so that the caller can say that the file waits.
  std::function<void()> on_waiting_for_writer;
  // When given (and alive for the whole call), checked between pieces of
  // text: once requested, the conversion ends with a Stopped result at its
  // next piece, its unpublished copy removed. Every wait on the input
  // (a pipe's writer, a pipe's next bytes) wakes on it as well.
  const StopRequest* stop = nullptr;

  ConvertHooks hooks;
};

}  // namespace vtproj
