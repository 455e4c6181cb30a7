// Waiting for the writer of a named pipe before its first read.
//
// A named pipe opened for reading without waiting (so that one without a
// writer cannot hold the open) reads as empty at once while no program has
// opened it for writing yet. That is not the end of a text: the writer may
// be a moment late. A reader waits until the pipe has had a writer.
#pragma once

#include <chrono>
#include <optional>

namespace vtproj {

enum class PipeWriterWait {
  Arrived,   // a writer has opened the pipe (it may have written, or already left)
  TimedOut,  // no writer within the limit
  Woken,     // `wake_fd` became readable first
};

// Waits on the named pipe open for reading on `fd` until a writer has
// opened it, for at most `limit` (empty: as long as it takes), or until
// `wake_fd` (when not -1) is readable. A writer that is connected but has
// not written yet counts as arrived: from then on the reads wait for it as
// reads of a pipe do (and wake on `wake_fd` too, see FdSource). Throws
// std::system_error when the pipe cannot be waited on.
PipeWriterWait wait_for_pipe_writer(int fd, std::optional<std::chrono::milliseconds> limit,
                                    int wake_fd = -1);

}  // namespace vtproj
