// Stopping a conversion from outside: between two pieces of text, while a
// named pipe waits for its writer, and while its writer is connected but
// silent. Each ends with a Stopped result and nothing left beside the input.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "support/pipe_writer.h"
#include "vtproj/conversion_fixture.h"
#include "vtproj/files/stop_request.h"

namespace vtproj {
namespace {

using testing::blocked_in_poll;
using testing::ConversionTest;
using testing::gzip_member;

// Runs the conversion of `name` on a thread of its own. A conversion that
// never ends is a failure, not a hung test: after a minute `release` (which
// lets the input end) is called and the test fails.
ProcessResult convert_or_release(const ConversionTest& test, const std::string& name,
                                 const ConvertOptions& options, const std::function<void()>& release) {
  auto running = std::async(std::launch::async, [&] { return test.convert(name, options); });
  if (running.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
    ADD_FAILURE() << "the conversion did not stop";
    release();
  }
  return running.get();
}

TEST_F(ConversionTest, StopBetweenPiecesEndsTheConversionAndRemovesItsCopy) {
  // Several pieces of text, the version in the first.
  write_project("big.vtproj", "<Project Version=\"44\">" + std::string(4'000'000, ' ') + "</Project>");
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden temporary copy" : "unnamed temporary copy");
    StopRequest stop;
    ConvertOptions options;
    options.stop = &stop;
    options.hooks.hidden_temporary_output = hidden;
    int reports = 0;
    options.on_input_read = [&](std::uint64_t) {
      ++reports;
      stop.request();
    };
    const ProcessResult result = convert("big.vtproj", options);
    EXPECT_EQ(result.status, ProcessStatus::Stopped) << result.message;
    EXPECT_EQ(reports, 1) << "pieces taken after the stop";
    EXPECT_EQ(entries(), (std::set<std::string>{"big.vtproj"}));
  }
}

// A pipe that no program opens, waited for without a limit (as the command
// line does): the stop wakes the wait.
TEST_F(ConversionTest, StopWakesTheWaitForAPipesWriter) {
  ASSERT_EQ(::mkfifo(path("nobody.vtproj").c_str(), 0600), 0);
  StopRequest stop;
  ConvertOptions options;
  options.stop = &stop;
  std::thread stopper;
  options.on_waiting_for_writer = [&] {
    stopper = std::thread([&, reader = ::gettid()] {
      while (!blocked_in_poll(reader)) std::this_thread::yield();
      stop.request();
    });
  };
  const ProcessResult result = convert_or_release(*this, "nobody.vtproj", options, [&] {
    ::close(::open(path("nobody.vtproj").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  });
  ASSERT_TRUE(stopper.joinable());
  stopper.join();
  EXPECT_EQ(result.status, ProcessStatus::Stopped) << result.message;
  EXPECT_EQ(entries(), (std::set<std::string>{"nobody.vtproj"}));
}

// A writer that connected, wrote the start of a project and then says
// nothing more: the reader is held in its wait for more bytes until the stop.
TEST_F(ConversionTest, StopWakesAReaderHeldByASilentWriter) {
  ASSERT_EQ(::mkfifo(path("silent.vtproj").c_str(), 0600), 0);
  const std::string member =
      gzip_member("<Project Version=\"44\">" + std::string(2'000'000, 'x') + "</Project>");
  const std::string start = member.substr(0, member.size() / 2);
  ASSERT_LT(start.size(), 60'000u) << "must fit in the pipe's buffer";
  StopRequest stop;
  ConvertOptions options;
  options.stop = &stop;
  int writer = -1;
  std::thread stopper;
  options.on_waiting_for_writer = [&] {
    writer = ::open(path("silent.vtproj").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_EQ(::write(writer, start.data(), start.size()), static_cast<ssize_t>(start.size()));
    // Once the pipe is empty the reader has taken every byte and waits for more.
    stopper = std::thread([&] {
      for (int queued = 1; ::ioctl(writer, FIONREAD, &queued) == 0 && queued > 0;) {
        std::this_thread::yield();
      }
      stop.request();
    });
  };
  const ProcessResult result =
      convert_or_release(*this, "silent.vtproj", options, [&] { ::close(writer); });
  ASSERT_TRUE(stopper.joinable());
  stopper.join();
  ::close(writer);
  EXPECT_EQ(result.status, ProcessStatus::Stopped) << result.message;
  EXPECT_EQ(entries(), (std::set<std::string>{"silent.vtproj"}));
}

}  // namespace
}  // namespace vtproj
