// The writing end of a test's named pipe, which can never hang the test.
//
// It opens its end at once, read-write (on Linux that needs no partner, so
// the open never waits for a reader), writes on a thread of its own, and
// gives up when the reader takes nothing for `patience`: the pipe is then
// closed, the reader sees the end of the text, and the test fails with a
// message in seconds instead of waiting for the test runner's time-out.
// Alternatively it opens its end only once a reader has (bounded by the same
// patience), to play a producer that starts after its consumer.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vtproj::testing {

class PipeWriter {
 public:
  enum class Open {
    Now,                  // before any reader, read-write
    WhenReaderArrives,    // write-only, once a reader holds the pipe open
  };

  explicit PipeWriter(const std::string& path, Open open = Open::Now,
                      std::chrono::milliseconds patience = std::chrono::seconds(30));
  ~PipeWriter();  // waits for the writing to end
  PipeWriter(const PipeWriter&) = delete;
  PipeWriter& operator=(const PipeWriter&) = delete;

  // Writes `pieces` in order, then closes the pipe. The bytes must stay alive
  // until finish() or destruction.
  void write(std::vector<std::string_view> pieces);
  // Waits for the writing to end; empty when every byte was taken, otherwise
  // why not.
  std::string finish();

 private:
  void write_all(std::vector<std::string_view> pieces);

  int fd_ = -1;
  std::chrono::milliseconds patience_;
  std::string failure_;
  std::thread thread_;
};

}  // namespace vtproj::testing
