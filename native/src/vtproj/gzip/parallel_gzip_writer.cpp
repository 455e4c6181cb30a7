#include "vtproj/gzip/parallel_gzip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <exception>
#include <new>

namespace vtproj {

namespace {

constexpr std::size_t kDictionarySize = 32 * 1024;
constexpr int kRawDeflateWindowBits = -15;
constexpr int kMemLevel = 8;

std::uint32_t crc32_of(const std::string& bytes) {
  return static_cast<std::uint32_t>(
      crc32_z(0L, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// Output space that is grown without being cleared first.
struct RawBuffer {
  std::unique_ptr<char[]> data;
  std::size_t capacity = 0;
  std::size_t size = 0;

  void reserve(std::size_t wanted) {
    if (wanted <= capacity) return;
    auto bigger = std::make_unique_for_overwrite<char[]>(wanted);
    if (size > 0) std::memcpy(bigger.get(), data.get(), size);
    data = std::move(bigger);
    capacity = wanted;
  }
};

// A deflate stream kept by one worker and reset for each block.
class BlockDeflater {
 public:
  BlockDeflater() {
    if (deflateInit2(&stream_, ParallelGzipWriter::kLevel, Z_DEFLATED, kRawDeflateWindowBits,
                     kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::bad_alloc();
    }
  }
  ~BlockDeflater() { deflateEnd(&stream_); }
  BlockDeflater(const BlockDeflater&) = delete;
  BlockDeflater& operator=(const BlockDeflater&) = delete;

  void compress(const std::string& dictionary, const std::string& input, bool last,
                RawBuffer& output) {
    deflateReset(&stream_);
    if (!dictionary.empty()) {
      deflateSetDictionary(&stream_, reinterpret_cast<const Bytef*>(dictionary.data()),
                           static_cast<uInt>(dictionary.size()));
    }
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream_.avail_in = static_cast<uInt>(input.size());
    // A sync flush ends a block on a byte boundary with an empty stored
    // block; only the last block finishes the stream.
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    output.size = 0;
    output.reserve(deflateBound(&stream_, input.size()) + 64);
    for (;;) {
      stream_.next_out = reinterpret_cast<Bytef*>(output.data.get() + output.size);
      stream_.avail_out = static_cast<uInt>(output.capacity - output.size);
      const int ret = deflate(&stream_, flush);
      output.size = output.capacity - stream_.avail_out;
      if (ret == Z_STREAM_END) break;
      if (ret != Z_OK && ret != Z_BUF_ERROR) throw std::bad_alloc();
      if (!last && stream_.avail_in == 0 && stream_.avail_out > 0) break;
      output.reserve(output.capacity * 2);
    }
  }

 private:
  z_stream stream_{};
};

void put_le32(unsigned char* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

struct ParallelGzipWriter::Job {
  std::string dictionary;
  std::string input;
  bool last = false;
  RawBuffer output;
  std::uint32_t crc = 0;
  bool done = false;
  std::exception_ptr error;
};

ParallelGzipWriter::ParallelGzipWriter(ByteSink& sink, unsigned threads, std::size_t block_size,
                                       ThreadPriority priority)
    : sink_(sink), block_size_(std::max(block_size, kDictionarySize)) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // Enough blocks queued to keep every worker busy while finished ones wait
  // to be written in order; this bounds the memory in use.
  max_in_flight_ = 2 * static_cast<std::size_t>(threads) + 1;
  block_.reserve(block_size_);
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
      deflater->compress(job->dictionary, job->input, job->last, job->output);
      job->crc = crc32_of(job->input);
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

bool ParallelGzipWriter::write(std::string_view text) {
  if (failure_ || finished_) return !failure_;
  total_in_ += text.size();
  while (!text.empty()) {
    const std::size_t take = std::min(text.size(), block_size_ - block_.size());
    block_.append(text.data(), take);
    text.remove_prefix(take);
    if (block_.size() == block_size_) {
      submit(false);
      if (failure_) return false;
    }
  }
  return true;
}

bool ParallelGzipWriter::finish() {
  if (failure_ || finished_) return !failure_;
  finished_ = true;
  submit(true);
  write_finished_jobs(true);
  if (failure_) return false;
  unsigned char trailer[8];
  put_le32(trailer, crc_);
  put_le32(trailer + 4, static_cast<std::uint32_t>(total_in_));
  emit(Phase::Finalize, reinterpret_cast<const char*>(trailer), sizeof trailer);
  return !failure_;
}

void ParallelGzipWriter::submit(bool last) {
  std::shared_ptr<Job> job;
  if (spare_jobs_.empty()) {
    job = std::make_shared<Job>();
    job->input.reserve(block_size_);
  } else {
    job = std::move(spare_jobs_.back());
    spare_jobs_.pop_back();
  }
  job->dictionary.assign(dictionary_);
  job->last = last;
  job->input.swap(block_);
  // Blocks before the last are full, and a block is never smaller than the
  // dictionary, so the next dictionary is this block's tail.
  const std::size_t keep = std::min(job->input.size(), kDictionarySize);
  dictionary_.assign(job->input, job->input.size() - keep, keep);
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
    write_job(std::move(front));
  }
}

void ParallelGzipWriter::write_job(std::shared_ptr<Job> job_pointer) {
  Job& job = *job_pointer;
  const Phase phase = job.last ? Phase::Finalize : Phase::Write;
  if (!header_written_) {
    emit(Phase::Write, reinterpret_cast<const char*>(kGzipOutputHeader),
         sizeof kGzipOutputHeader);
    header_written_ = true;
  }
  emit(phase, job.output.data.get(), job.output.size);
  crc_ = static_cast<std::uint32_t>(crc32_combine(crc_, job.crc, static_cast<z_off_t>(job.input.size())));
  // Written blocks are used again, so their buffers are allocated only once.
  job.input.clear();
  job.output.size = 0;
  job.done = false;
  spare_jobs_.push_back(std::move(job_pointer));
}

void ParallelGzipWriter::emit(Phase phase, const char* data, std::size_t size) {
  if (failure_) return;
  if (const int error = sink_.write_all(data, size); error != 0) {
    failure_ = Failure{phase, error};
  }
}

}  // namespace vtproj
