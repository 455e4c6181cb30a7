// How far the file being converted has been read, told to the page as
// "conversion-progress" events (page_contract.h): the first count at once,
// then at most one every kInterval, and always the latest count in the end,
// so a file held at some point shows where it stands. Counts arrive on the
// converting thread; the events go out from the main loop.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "shell/shell.h"

namespace app {

class ConversionProgress : public std::enable_shared_from_this<ConversionProgress> {
 public:
  static constexpr std::chrono::milliseconds kInterval{100};

  // For the file the page named `path`, of `size` bytes when known.
  static std::shared_ptr<ConversionProgress> create(shell::App& app, std::string path,
                                                    std::optional<std::uint64_t> size);

  // On the converting thread: `bytes` of the input have been read.
  void read(std::uint64_t bytes);
  // On the converting thread: the input, a named pipe, waits for a program
  // to open it for writing; the next count ends the wait.
  void waiting_for_writer();
  // The conversion has ended: nothing more is sent for it.
  void finish() { finished_.store(true); }

  // The event's payload for `bytes` read, while waiting for a writer or not.
  std::string payload(std::uint64_t bytes, bool waiting_for_writer = false) const;

 private:
  ConversionProgress(shell::App& app, std::string path, std::optional<std::uint64_t> size)
      : app_(app), path_(std::move(path)), size_(size) {}
  void post();  // asks the main loop to send the latest state
  void send();  // on the main thread

  shell::App& app_;
  const std::string path_;
  const std::optional<std::uint64_t> size_;
  std::atomic<std::uint64_t> latest_{0};
  std::atomic<bool> waiting_for_writer_{false};
  std::atomic<bool> finished_{false};
  std::mutex mutex_;
  bool posted_ = false;  // an event is on its way to the main loop
  std::optional<std::chrono::steady_clock::time_point> last_sent_;
};

}  // namespace app
