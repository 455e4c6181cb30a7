// The progress line shown on a terminal while a large file converts.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "cli/line_writer.h"

namespace vtproj::cli {

// The text of the line: bytes read (of the total when known), the rate and,
// with a total, the time left; then the file's name. Rate and time left are
// left out until something has been read.
std::string progress_text(std::uint64_t bytes_read, std::optional<std::uint64_t> total,
                          double elapsed_seconds, const std::string& name);

// Cuts `text` to at most `columns` characters (UTF-8 aware).
std::string fit_to_columns(const std::string& text, std::size_t columns);

// Shows the progress of one file on a terminal. Nothing appears during the
// first second, so quick files leave no trace; after that a thread of its own
// redraws the line a few times a second, even while the input stalls. The
// destructor stops the thread and clears the line if it was ever drawn.
class ProgressLine {
 public:
  static constexpr std::chrono::milliseconds kQuietPeriod{1000};
  static constexpr std::chrono::milliseconds kRedrawInterval{250};

  ProgressLine(LineWriter& terminal, int terminal_fd, std::string name,
               std::optional<std::uint64_t> total);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Called by the conversion (on its own thread) with the bytes read so far.
  void update(std::uint64_t bytes_read) { bytes_read_.store(bytes_read, std::memory_order_relaxed); }

 private:
  void run();
  void draw(double elapsed_seconds);

  LineWriter& terminal_;
  int terminal_fd_;
  std::string name_;
  std::optional<std::uint64_t> total_;
  std::atomic<std::uint64_t> bytes_read_{0};
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  bool drawn_ = false;
  std::mutex mutex_;
  std::condition_variable stop_requested_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace vtproj::cli
