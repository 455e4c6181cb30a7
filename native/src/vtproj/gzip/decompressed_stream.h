// Decompression running ahead on its own thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vtproj/base/thread_priority.h"

namespace vtproj {

// Inflates the gzip file open on `fd` on a thread of its own and hands the
// text over in pieces through a small bounded queue, so the reader never gets
// far ahead of its consumer and memory stays bounded.
class DecompressedStream {
 public:
  static constexpr std::size_t kPieceSize = 256 * 1024;
  static constexpr std::size_t kQueuedPieces = 4;

  // `wake_fd` (when not -1): readable once the reading is to stop; a read
  // waiting on the input wakes on it and the text ends as a failure.
  explicit DecompressedStream(int fd, ThreadPriority priority = ThreadPriority::Normal,
                              int wake_fd = -1);
  ~DecompressedStream();  // stops the thread if the consumer leaves early
  DecompressedStream(const DecompressedStream&) = delete;
  DecompressedStream& operator=(const DecompressedStream&) = delete;

  // Replaces `piece` with the next piece; false at the end of the text or
  // after a failure.
  bool next(std::string& piece);
  // After next() returned false: the failure's description, empty when the
  // whole member was read and verified.
  const std::string& error() const { return error_; }
  // Whether the failure was running out of memory.
  bool out_of_memory() const { return out_of_memory_; }
  // Hands a finished piece back, so its buffer holds a later piece.
  void recycle(std::string&& piece);
  // Compressed bytes read from the file so far (the reader runs ahead of the
  // pieces handed out); for progress reports.
  std::uint64_t input_bytes_read() const { return input_bytes_read_.load(std::memory_order_relaxed); }

 private:
  void produce(int fd, ThreadPriority priority, int wake_fd);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> pieces_;
  std::vector<std::string> spare_;
  bool ended_ = false;
  bool cancelled_ = false;
  std::string error_;
  bool out_of_memory_ = false;
  std::atomic<std::uint64_t> input_bytes_read_{0};
  std::thread thread_;
};

}  // namespace vtproj
