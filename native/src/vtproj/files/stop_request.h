// A request to stop one piece of work early, from any thread: a flag that
// the work checks between its steps, and a descriptor that becomes readable
// once the request is made, so that a wait on a silent input (a pipe whose
// writer never writes) can poll it beside the input and wake.
#pragma once

#include <atomic>

#include "vtproj/base/owned_fd.h"

namespace vtproj {

class StopRequest {
 public:
  // Throws std::system_error when no descriptor can be had.
  StopRequest();
  StopRequest(const StopRequest&) = delete;
  StopRequest& operator=(const StopRequest&) = delete;

  // Asks the work to stop. Safe from any thread, more than once.
  void request();
  bool requested() const { return requested_.load(std::memory_order_acquire); }
  // Readable from the first request on, and never drained, so every waiter
  // sees it.
  int wake_fd() const { return wake_.get(); }

 private:
  std::atomic<bool> requested_{false};
  OwnedFd wake_;
};

}  // namespace vtproj
