#include "app/conversion_progress.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/fake_app.h"

namespace {

using test_support::FakeApp;

// Progress goes out from the main loop: the first count at once, later
// ones at most every interval and always the latest, none once the
// conversion has ended.
TEST(ConversionProgress, SendsTheLatestCountFromTheMainLoopUntilTheEnd) {
  FakeApp app;
  const auto progress = app::ConversionProgress::create(app, "/p/Big.vtproj", 4096);
  progress->read(100);
  progress->read(1536);
  ASSERT_EQ(app.posted.size(), 1u) << "one event on its way at a time";
  EXPECT_EQ(app.posted[0].second.count(), 0);
  app.run_posted();
  ASSERT_EQ(app.emitted.size(), 1u);
  EXPECT_EQ(app.emitted[0].first, "conversion-progress");
  EXPECT_EQ(nlohmann::json::parse(app.emitted[0].second),
            nlohmann::json::parse(
                R"({"path":"/p/Big.vtproj","read":1536,"size":4096,"waiting_for_writer":false})"));

  progress->read(2048);
  ASSERT_EQ(app.posted.size(), 1u);
  EXPECT_GT(app.posted[0].second.count(), 0) << "held back until the interval has passed";
  EXPECT_LE(app.posted[0].second, app::ConversionProgress::kInterval);
  progress->finish();
  app.run_posted();
  EXPECT_EQ(app.emitted.size(), 1u) << "nothing after the end";

  const auto pipe = app::ConversionProgress::create(app, "/p/pipe.vtproj", std::nullopt);
  EXPECT_EQ(nlohmann::json::parse(pipe->payload(7)),
            nlohmann::json::parse(
                R"({"path":"/p/pipe.vtproj","read":7,"size":null,"waiting_for_writer":false})"));
}

// A named pipe waiting for its writer says so until its first count.
TEST(ConversionProgress, SaysWhileAPipeWaitsForItsWriter) {
  FakeApp app;
  const auto progress = app::ConversionProgress::create(app, "/p/pipe.vtproj", std::nullopt);
  const auto waiting = [&] {
    app.run_posted();
    return nlohmann::json::parse(app.emitted.back().second)["waiting_for_writer"];
  };
  progress->waiting_for_writer();
  EXPECT_EQ(waiting(), true);
  progress->read(512);
  EXPECT_EQ(waiting(), false);
}

}  // namespace
