// The conversions the window runs at one moment, each with a stop of its
// own: Stop ends the running ones at their next piece of text, quitting also
// starts every later one stopped. The registry lives in the program's
// managed state; tasks register while they convert.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "vtproj/files/stop_request.h"

namespace app {

class RunningConversions {
 public:
  // One conversion's registration, for as long as it runs.
  class Entry {
   public:
    // Throws std::system_error when the stop's descriptor cannot be had.
    explicit Entry(RunningConversions& registry);
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    const vtproj::StopRequest& stop() const { return stop_; }

   private:
    friend class RunningConversions;
    RunningConversions& registry_;
    vtproj::StopRequest stop_;
  };

  // Every conversion running now ends at its next piece of text (or wakes
  // from its wait on a silent pipe), its unpublished copy removed.
  void stop_all();
  // The same, and every conversion that registers afterwards is stopped
  // before it starts: the program is quitting.
  void close();

 private:
  void stop_running();  // with the lock held

  std::mutex mutex_;
  std::vector<Entry*> running_;
  bool closed_ = false;
};

// The registry as the managed state holds it.
using SharedRunningConversions = std::shared_ptr<RunningConversions>;

}  // namespace app
