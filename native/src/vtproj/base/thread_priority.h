// Scheduling priority of the conversion engine's own worker threads.
#pragma once

namespace vtproj {

enum class ThreadPriority {
  Normal,      // as the creating thread
  Background,  // yields the processors to an interactive program's threads
};

// Called first thing on a worker thread. Affects only the calling thread;
// a failure leaves it at its priority, which changes nothing but speed.
void set_current_thread_priority(ThreadPriority priority);

}  // namespace vtproj
