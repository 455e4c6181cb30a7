// The window's running conversions and their stops: Stop ends the ones
// running now, quitting also every one that starts afterwards.
#include "app/running_conversions.h"

#include <gtest/gtest.h>
#include <poll.h>

namespace {

using app::RunningConversions;

// Whether the stop's wake-up descriptor is readable, as a waiting reader sees it.
bool wakes(const vtproj::StopRequest& stop) {
  pollfd entry{stop.wake_fd(), POLLIN, 0};
  return ::poll(&entry, 1, 0) == 1;
}

TEST(RunningConversions, StopEndsTheRunningOnesAndQuittingAlsoTheLaterOnes) {
  RunningConversions running;
  {
    const RunningConversions::Entry first(running);
    EXPECT_FALSE(first.stop().requested());
    EXPECT_FALSE(wakes(first.stop()));
    running.stop_all();
    EXPECT_TRUE(first.stop().requested());
    EXPECT_TRUE(wakes(first.stop()));
  }
  const RunningConversions::Entry next(running);
  EXPECT_FALSE(next.stop().requested()) << "a Stop reached a conversion that began after it";
  running.close();
  EXPECT_TRUE(next.stop().requested());
  const RunningConversions::Entry after_quit(running);
  EXPECT_TRUE(after_quit.stop().requested());
  EXPECT_TRUE(wakes(after_quit.stop()));
}

}  // namespace
