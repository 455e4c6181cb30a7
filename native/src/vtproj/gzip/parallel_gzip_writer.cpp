#include "vtproj/gzip/parallel_gzip_writer.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>

#include "vtproj/gzip/block_deflater.h"
#include "vtproj/gzip/crc32.h"
#include "vtproj/gzip/deflated_block_check.h"
#include "vtproj/gzip/gzip_format.h"

namespace vtproj {

struct ParallelGzipWriter::Job {
  std::string bytes;  // the dictionary, then the block's text
  std::size_t dictionary_size = 0;
  std::uint64_t index = 0;
  bool last = false;
  DeflatedBytes output;
  std::uint32_t crc = 0;
  bool restored = false;  // the deflated block gave back the text
  bool done = false;
  std::exception_ptr error;

  PrimedBlock block() const { return {bytes, dictionary_size}; }
  std::size_t text_size() const { return bytes.size() - dictionary_size; }
};

ParallelGzipWriter::ParallelGzipWriter(ByteSink& sink, unsigned threads, std::size_t block_size,
                                       ThreadPriority priority, BlockTamper tamper)
    : sink_(sink),
      block_size_(std::max(block_size, kDeflateDictionarySize)),
      tamper_(std::move(tamper)) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // Enough blocks queued to keep every worker busy while finished ones wait
  // to be written in order; this bounds the memory in use.
  max_in_flight_ = 2 * static_cast<std::size_t>(threads) + 1;
  block_.reserve(kDeflateDictionarySize + block_size_);
  try {
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this, priority] { worker_loop(priority); });
  } catch (...) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    work_ready_.notify_all();
    for (auto& worker : workers_) worker.join();
    throw;
  }
}

ParallelGzipWriter::~ParallelGzipWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  work_ready_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void ParallelGzipWriter::worker_loop(ThreadPriority priority) {
  set_current_thread_priority(priority);
  std::unique_ptr<BlockDeflater> deflater;
  std::unique_ptr<DeflatedBlockCheck> check;
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      if (!deflater) deflater = std::make_unique<BlockDeflater>();
      if (!check) check = make_deflated_block_check();
      const PrimedBlock block = job->block();
      deflater->compress(block, job->last, job->output);
      if (tamper_) tamper_(job->index, job->output.data.get(), job->output.size);
      job->restored = check->restores(block, {job->output.data.get(), job->output.size}, job->last);
      const std::string_view text = block.text();
      job->crc = crc32_update(0, text.data(), text.size());
    } catch (...) {
      job->error = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      job->done = true;
    }
    job_done_.notify_all();
  }
}

int ParallelGzipWriter::error() const { return failure_ ? failure_->error_number : 0; }

int ParallelGzipWriter::write(std::string_view text) {
  if (failure_ || finished_) return error();
  total_in_ += text.size();
  while (!text.empty()) {
    const std::size_t filled = block_.size() - block_dictionary_size_;
    const std::size_t take = std::min(text.size(), block_size_ - filled);
    block_.append(text.data(), take);
    text.remove_prefix(take);
    if (filled + take == block_size_) {
      submit(false);
      if (failure_) return error();
    }
  }
  return 0;
}

int ParallelGzipWriter::finish() {
  if (failure_ || finished_) return error();
  finished_ = true;
  // Submitted even when block_ is empty, since the last job ends the deflate stream and, for empty
  // text, also brings out the header.
  submit(true);
  write_finished_jobs(true);
  if (failure_) return error();
  std::uint8_t trailer[kGzipTrailerSize];
  write_gzip_trailer(trailer, crc_, total_in_);
  emit(Phase::Finalize, reinterpret_cast<const char*>(trailer), sizeof trailer);
  return error();
}

void ParallelGzipWriter::submit(bool last) {
  std::shared_ptr<Job> job;
  if (spare_jobs_.empty()) {
    job = std::make_shared<Job>();
    job->bytes.reserve(kDeflateDictionarySize + block_size_);
  } else {
    job = std::move(spare_jobs_.back());
    spare_jobs_.pop_back();
  }
  job->bytes.swap(block_);
  job->dictionary_size = block_dictionary_size_;
  job->index = blocks_submitted_++;
  job->last = last;
  // Blocks before the last are full, and a block is never smaller than the
  // dictionary, so the next dictionary is this block's tail.
  const std::size_t keep = std::min(job->text_size(), kDeflateDictionarySize);
  block_.assign(job->bytes, job->bytes.size() - keep, keep);
  block_dictionary_size_ = keep;
  while (in_flight_.size() >= max_in_flight_) {
    write_finished_jobs(false);
    if (failure_) return;
  }
  in_flight_.push_back(job);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
  }
  work_ready_.notify_one();
  write_finished_jobs(false);
}

// Writes the jobs at the front that are done; waits for the front job first
// when the queue is full or when everything is to be written.
void ParallelGzipWriter::write_finished_jobs(bool wait_for_all) {
  const bool must_wait_for_front = in_flight_.size() >= max_in_flight_;
  bool waited = false;
  while (!in_flight_.empty() && !failure_) {
    std::shared_ptr<Job> front = in_flight_.front();
    {
      std::unique_lock lock(mutex_);
      if (!front->done) {
        if (!wait_for_all && (waited || !must_wait_for_front)) return;
        job_done_.wait(lock, [&] { return front->done; });
        waited = true;
      }
    }
    in_flight_.pop_front();
    if (front->error) std::rethrow_exception(front->error);
    if (!front->restored) {
      failure_ = Failure{Phase::Check, EIO};
      return;
    }
    write_job(std::move(front));
  }
}

void ParallelGzipWriter::write_job(std::shared_ptr<Job> job_pointer) {
  Job& job = *job_pointer;
  const Phase phase = job.last ? Phase::Finalize : Phase::Write;
  if (!header_written_) {
    emit(Phase::Write, reinterpret_cast<const char*>(kGzipCopyHeader), sizeof kGzipCopyHeader);
    header_written_ = true;
  }
  emit(phase, job.output.data.get(), job.output.size);
  crc_ = crc32_join(crc_, job.crc, job.text_size());
  // Written blocks are used again, so their buffers are allocated only once.
  job.bytes.clear();
  job.output.size = 0;
  job.done = false;
  spare_jobs_.push_back(std::move(job_pointer));
}

void ParallelGzipWriter::emit(Phase phase, const char* data, std::size_t size) {
  // Keeps the first failure and its phase; nothing more reaches the sink after it.
  if (failure_) return;
  if (const int error = sink_.write_all(data, size); error != 0) {
    failure_ = Failure{phase, error};
  }
}

}  // namespace vtproj
