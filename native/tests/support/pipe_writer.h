// The writing end of a test's named pipe, which can never hang the test.
//
// It plays a producer started beside its consumer: on a thread of its own it
// waits until a reader holds the pipe open, opens it for writing, writes
// and closes it. Every wait is bounded by `patience`: when no reader comes,
// or the reader takes nothing for that long, it gives up, and the test fails
// with a message in seconds instead of waiting for the test runner's
// time-out. (It never opens the pipe before its reader: bytes written into a
// pipe that nobody else holds open are lost when the writer closes it.)
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vtproj::testing {

// Whether the thread `tid` of this process is blocked in poll(), as the
// kernel reports it: a reader waiting on a pipe.
bool blocked_in_poll(pid_t tid);

class PipeWriter {
 public:
  explicit PipeWriter(std::string path, std::chrono::milliseconds patience = std::chrono::seconds(30))
      : path_(std::move(path)), patience_(patience) {}
  ~PipeWriter();  // waits for the writing to end
  PipeWriter(const PipeWriter&) = delete;
  PipeWriter& operator=(const PipeWriter&) = delete;

  // Starts writing `pieces` in order once a reader is there, then closes the
  // pipe. The bytes must stay alive until finish() or destruction.
  // `reader_arrived`, when given, runs on the writing thread once the reader
  // holds the pipe open, before the first byte: a test acts there while the
  // reader is known to have opened its input and read nothing yet.
  void write(std::vector<std::string_view> pieces, std::function<void()> reader_arrived = {});
  // Waits for the writing to end; empty when every byte was taken, otherwise
  // why not.
  std::string finish();

 private:
  void write_all(const std::vector<std::string_view>& pieces,
                 const std::function<void()>& reader_arrived);

  std::string path_;
  std::chrono::milliseconds patience_;
  std::string failure_;
  std::thread thread_;
};

}  // namespace vtproj::testing
