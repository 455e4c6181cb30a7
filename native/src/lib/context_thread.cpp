/*
 * Runs build_app_context on a thread with a chosen stack size and waits for it. The result travels
 * back through a Job on the caller's stack.
 */
#include "lib/context_thread.h"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <optional>

#include "lib/app_context.h"

namespace app {
namespace {

struct Job {
  std::optional<shell::Context> context;
};

void* build(void* data) {
  auto* job = static_cast<Job*>(data);
  try {
    job->context = build_app_context();
  } catch (const std::exception&) {
    // An exception must not leave a thread's start function, so a failure is passed on as an empty
    // context.
    job->context.reset();
  }
  return nullptr;
}

}  // namespace

// std::thread cannot choose its stack size, hence pthreads.
std::variant<shell::Context, std::string> build_context_on_thread() {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // Pthread calls return their error code directly; status carries the first one to the shared
  // check below.
  int status = pthread_attr_setstacksize(&attributes, kContextThreadStack);
  Job job;
  pthread_t thread{};
  if (status == 0) status = pthread_create(&thread, &attributes, build, &job);
  pthread_attr_destroy(&attributes);
  if (status != 0) {
    return std::string("unable to create thread with 8MiB stack: ") + std::strerror(status);
  }
  // Joining must come before job is read or goes out of scope, since the thread writes to it.
  pthread_join(thread, nullptr);
  if (!job.context) return std::string("the generated application context failed during creation");
  return std::move(*job.context);
}

}  // namespace app
