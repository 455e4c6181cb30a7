// The options of one file's conversion on the desktop: compression threads,
// their priority, the wait for a named pipe's writer, and the hooks that let
// tests act at known points of it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vtproj {

struct ConvertOptions {
  // Compression threads; 0 picks the number of processors.
  unsigned threads = 0;
  // Runs the engine's worker threads at a lower priority, so that a program
  // with a window stays responsive while a big file converts.
  bool background = false;
  // Called with the output path once the complete copy is on disk, right
  // before it is published; lets tests act in that window.
  std::function<void(const std::string& output_path)> before_publish;
  // Optional progress report: called on the converting thread as the text
  // comes in, with the compressed bytes of the input read so far.
  std::function<void(std::uint64_t input_bytes_read)> on_input_read;
  // Writes the unpublished copy under a hidden temporary name even where
  // unnamed files are supported, as on file systems without them; for tests.
  bool hidden_temporary_output = false;
  // Called when the text came too late to be held back, right before the
  // input is read a second time; lets tests act in that window.
  std::function<void()> between_passes;
  // How long a named pipe may go without a writer before the file fails;
  // empty waits as long as it takes, as other Unix tools reading a pipe do.
  std::optional<std::chrono::milliseconds> pipe_writer_wait;
  // Called when the input is a named pipe, right before waiting for its
  // writer; lets tests connect the writer only once the reader is there.
  std::function<void()> waiting_for_pipe_writer;
  // Called on a compression thread with each deflated block of the copy
  // (its index, its bytes) before the block is checked; lets tests damage
  // one and see the copy refused.
  std::function<void(std::uint64_t block_index, char* deflated, std::size_t size)> tamper_with_block;
};

}  // namespace vtproj
