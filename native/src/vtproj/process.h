// Converting one project file from format version 44 to 43.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "vtproj/messages.h"
#include "vtproj/process_result.h"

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
};

// The description of a named pipe that no program opened for writing within
// `wait`.
std::string describe_pipe_without_writer(std::chrono::milliseconds wait);

// Converts `file_path`, writing "<stem>_fixed.vtproj" beside it. Never throws
// for a file's problems: every refusal or failed step is an Error result with
// a finished user text built from the catalogue.
ProcessResult process_vtproj_file(const std::string& file_path, const Messages& messages,
                                  const ConvertOptions& options = {});

}  // namespace vtproj
