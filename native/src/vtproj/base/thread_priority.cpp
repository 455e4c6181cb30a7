#include "vtproj/base/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace vtproj {

namespace {

constexpr int kBackgroundNice = 10;

}  // namespace

void set_current_thread_priority(ThreadPriority priority) {
  if (priority == ThreadPriority::Normal) return;
  // On Linux a thread id names just that thread here, not the whole process.
  const id_t thread = static_cast<id_t>(::gettid());
  errno = 0;
  const int current = ::getpriority(PRIO_PROCESS, thread);
  // Never raise a thread that already runs nicer than the background level.
  if (errno == 0 && current >= kBackgroundNice) return;
  ::setpriority(PRIO_PROCESS, thread, kBackgroundNice);
}

}  // namespace vtproj
