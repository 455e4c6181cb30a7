#include "vtproj/gzip/decompressed_stream.h"

#include <cerrno>
#include <new>

#include "vtproj/base/os_error.h"
#include "vtproj/gzip/gzip_reader.h"

namespace vtproj {

namespace {

// A file source that counts the bytes it hands to the reader.
class CountingFdSource : public ByteSource {
 public:
  CountingFdSource(int fd, int wake_fd, std::atomic<std::uint64_t>& count)
      : file_(fd, wake_fd), count_(count) {}
  long read(char* buffer, std::size_t capacity) override {
    const long got = file_.read(buffer, capacity);
    if (got > 0) count_.fetch_add(static_cast<std::uint64_t>(got), std::memory_order_relaxed);
    return got;
  }

 private:
  FdSource file_;
  std::atomic<std::uint64_t>& count_;
};

}  // namespace

DecompressedStream::DecompressedStream(int fd, ThreadPriority priority, int wake_fd) {
  thread_ = std::thread([this, fd, priority, wake_fd] { produce(fd, priority, wake_fd); });
}

DecompressedStream::~DecompressedStream() {
  {
    // Set under the mutex, so the producer cannot miss it between testing its condition and going
    // to sleep. It looks only after a read returns, so join() may wait for one.
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void DecompressedStream::produce(int fd, ThreadPriority priority, int wake_fd) {
  set_current_thread_priority(priority);
  std::string error;
  bool out_of_memory = false;
  try {
    CountingFdSource source(fd, wake_fd, input_bytes_read_);
    GzipReader reader(source);
    for (;;) {
      std::string piece;
      {
        std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
          piece = std::move(spare_.back());
          spare_.pop_back();
        }
      }
      const GzipReader::Status status = reader.read(piece, kPieceSize);
      if (status == GzipReader::Status::Failed) error = reader.error();
      // A file never runs dry before its end (FdSource waits for a
      // non-blocking one); were it to, the text would be incomplete.
      if (status == GzipReader::Status::NeedInput) error = describe_os_error(EAGAIN);
      if (status != GzipReader::Status::Data) break;
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return cancelled_ || pieces_.size() < kQueuedPieces; });
      if (cancelled_) return;
      pieces_.push_back(std::move(piece));
      lock.unlock();
      changed_.notify_all();
    }
  } catch (const std::bad_alloc&) {
    out_of_memory = true;
  }
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    error_ = std::move(error);
    out_of_memory_ = out_of_memory;
  }
  changed_.notify_all();
}

void DecompressedStream::recycle(std::string&& piece) {
  std::lock_guard lock(mutex_);
  // With four spares already kept, the piece is not moved from and stays with the caller.
  if (spare_.size() < kQueuedPieces) spare_.push_back(std::move(piece));
}

bool DecompressedStream::next(std::string& piece) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return ended_ || !pieces_.empty(); });
  // Pieces queued before the end or a failure are still handed out; only then does the consumer
  // get false.
  if (pieces_.empty()) return false;
  piece = std::move(pieces_.front());
  pieces_.pop_front();
  lock.unlock();
  changed_.notify_all();
  return true;
}

}  // namespace vtproj
