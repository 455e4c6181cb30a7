/*
 * Draws a one-line progress display from a thread of its own. The converting thread only stores a
 * byte count in an atomic; the drawing thread loads it, builds the text, cuts it to the terminal's
 * width and writes it over the previous line. The mutex and condition variable serve the shutdown,
 * which the destructor starts and waits for.
 */
#include "cli/progress_line.h"

#include <sys/ioctl.h>

#include <cmath>
#include <cstdio>

#include "vtproj/base/utf8.h"

namespace vtproj::cli {

namespace {

constexpr std::size_t kDefaultColumns = 80;

std::string format(const char* pattern, double value) {
  char text[32];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// "512 B", "3.4 KiB", "12.0 MiB", "1.5 GiB".
std::string byte_size(double bytes) {
  static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  if (bytes < 1024) return format("%.0f", bytes) + " B";
  // Starts below the first unit because the loop runs at least once here: 1536 becomes 1.5 with
  // unit 0, "1.5 KiB". Beyond TiB the number just grows.
  int unit = -1;
  while (bytes >= 1024 && unit < 3) {
    bytes /= 1024;
    ++unit;
  }
  return format("%.1f", bytes) + " " + kUnits[unit];
}

// "45 s", "3 min 5 s", "2 h 7 min".
std::string duration(double seconds) {
  // Rounding up keeps a remaining 0.2 s from showing as "0 s". For 7620 the result is 2 h and 127
  // % 60 = 7 min.
  const auto whole = static_cast<std::uint64_t>(std::ceil(seconds));
  if (whole < 60) return std::to_string(whole) + " s";
  if (whole < 3600) return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
  return std::to_string(whole / 3600) + " h " + std::to_string(whole / 60 % 60) + " min";
}

std::size_t terminal_columns(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kDefaultColumns;
}

}  // namespace

std::string progress_text(std::uint64_t bytes_read, std::optional<std::uint64_t> total,
                          double elapsed_seconds, const std::string& name) {
  std::string text = byte_size(static_cast<double>(bytes_read));
  if (total) {
    // An empty file counts as complete, which avoids dividing by zero.
    const double share = *total > 0 ? 100.0 * static_cast<double>(bytes_read) / *total : 100.0;
    text += " of " + byte_size(static_cast<double>(*total)) + " (" + format("%.0f", share) + "%)";
  } else {
    text += " read";
  }
  if (bytes_read > 0 && elapsed_seconds > 0) {
    const double rate = static_cast<double>(bytes_read) / elapsed_seconds;
    text += ", " + byte_size(rate) + "/s";
    // Also keeps the unsigned subtraction from wrapping when more was read than the total. With 1
    // MiB of 4 MiB read in 2 s, the rate is 512 KiB/s and 6 s are left.
    if (total && *total > bytes_read) {
      text += ", " + duration(static_cast<double>(*total - bytes_read) / rate) + " left";
    }
  }
  return text + ": " + name;
}

std::string fit_to_columns(const std::string& text, std::size_t columns) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A character starts at every byte that is not a continuation byte.
    if (!is_utf8_continuation(static_cast<unsigned char>(text[i])) && characters++ == columns) {
      return text.substr(0, i);
    }
  }
  return text;
}

ProgressLine::ProgressLine(LineWriter& terminal, int terminal_fd, std::string name,
                           std::optional<std::uint64_t> total)
    : terminal_(terminal), terminal_fd_(terminal_fd), name_(std::move(name)), total_(total) {
  // Started in the body, once every member that run() uses has been initialised.
  thread_ = std::thread([this] { run(); });
}

// The flag is set under the mutex so the thread cannot miss it between its check and its sleep.
// Joining first makes reading drawn_ without a lock sound and ensures no redraw follows the
// clearing.
ProgressLine::~ProgressLine() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_requested_.notify_all();
  thread_.join();
  if (drawn_) terminal_.write("\r\x1b[K");
}

// The mutex is released only while waiting, so a stop request arriving during a draw takes effect
// right after it.
void ProgressLine::run() {
  std::unique_lock lock(mutex_);
  if (stop_requested_.wait_for(lock, kQuietPeriod, [this] { return stopping_; })) return;
  do {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    draw(elapsed.count());
  } while (!stop_requested_.wait_for(lock, kRedrawInterval, [this] { return stopping_; }));
}

void ProgressLine::draw(double elapsed_seconds) {
  // One column stays free so the cursor never wraps to a new line.
  const std::size_t columns = terminal_columns(terminal_fd_);
  const std::string text = progress_text(bytes_read_.load(std::memory_order_relaxed), total_,
                                         elapsed_seconds, name_);
  // The old line is overwritten and only its remainder erased, so a shorter text leaves no
  // leftovers.
  terminal_.write("\r" + fit_to_columns(text, columns > 1 ? columns - 1 : 1) + "\x1b[K");
  drawn_ = true;
}

}  // namespace vtproj::cli
