// One gzip member compressed on several threads at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "vtproj/base/byte_sink.h"
#include "vtproj/base/text_sink.h"
#include "vtproj/base/thread_priority.h"
#include "vtproj/gzip/block_deflater.h"

namespace vtproj {

// The input is cut into blocks deflated on worker threads (block_deflater.h
// says how they join into one stream), each checked on its thread by
// inflating it again (deflated_block_check.h) before it is written; the
// CRC-32s of the blocks are combined in order. The output depends only on
// the text and the block size, never on the thread count or on how the text
// is handed in.
class ParallelGzipWriter : public TextSink {
 public:
  static constexpr std::size_t kDefaultBlockSize = kDeflateBlockSize;

  // Which part of the work a failure belongs to: compressing the text,
  // ending the stream (last block and trailer), or a deflated block that did
  // not give back its text (error_number EIO; nothing of it or after it
  // was written).
  enum class Phase { Write, Finalize, Check };
  struct Failure {
    Phase phase;
    int error_number;
  };

  // Called on a compression thread with each deflated block (its index in
  // the stream, its bytes, which it may change) right before the block is
  // checked; lets tests damage one.
  using BlockTamper = std::function<void(std::uint64_t index, char* deflated, std::size_t size)>;

  // `threads` == 0 picks the number of processors.
  ParallelGzipWriter(ByteSink& sink, unsigned threads,
                     std::size_t block_size = kDefaultBlockSize,
                     ThreadPriority priority = ThreadPriority::Normal,
                     BlockTamper tamper = nullptr);
  ~ParallelGzipWriter() override;
  ParallelGzipWriter(const ParallelGzipWriter&) = delete;
  ParallelGzipWriter& operator=(const ParallelGzipWriter&) = delete;

  // Adds text to the stream. Returns 0, or the errno of the failure; once a
  // write has failed, later calls do nothing and return it again.
  int write(std::string_view text) override;
  // Compresses the rest, ends the member and writes the trailer. Returns 0,
  // or the errno of the failure (failure() tells its phase).
  int finish();

  const std::optional<Failure>& failure() const { return failure_; }

 private:
  struct Job;

  void submit(bool last);
  void write_finished_jobs(bool wait_for_all);
  void write_job(std::shared_ptr<Job> job);
  void emit(Phase phase, const char* data, std::size_t size);
  void worker_loop(ThreadPriority priority);
  int error() const;

  ByteSink& sink_;
  std::size_t block_size_;
  BlockTamper tamper_;
  std::size_t max_in_flight_;
  // The block being filled: the last 32 KiB of the text before it, then its own.
  std::string block_;
  std::size_t block_dictionary_size_ = 0;
  std::uint64_t blocks_submitted_ = 0;
  std::deque<std::shared_ptr<Job>> in_flight_;  // in stream order
  std::vector<std::shared_ptr<Job>> spare_jobs_;  // written, ready for reuse
  bool header_written_ = false;
  bool finished_ = false;
  std::optional<Failure> failure_;
  std::uint32_t crc_ = 0;
  std::uint64_t total_in_ = 0;

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable job_done_;
  std::deque<std::shared_ptr<Job>> queue_;  // waiting for a worker
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace vtproj
