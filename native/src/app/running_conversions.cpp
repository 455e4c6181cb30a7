#include "app/running_conversions.h"

#include <algorithm>

namespace app {

RunningConversions::Entry::Entry(RunningConversions& registry) : registry_(registry) {
  const std::lock_guard lock(registry_.mutex_);
  if (registry_.closed_) stop_.request();
  registry_.running_.push_back(this);
}

RunningConversions::Entry::~Entry() {
  const std::lock_guard lock(registry_.mutex_);
  std::erase(registry_.running_, this);
}

void RunningConversions::stop_all() {
  const std::lock_guard lock(mutex_);
  stop_running();
}

void RunningConversions::close() {
  const std::lock_guard lock(mutex_);
  closed_ = true;
  stop_running();
}

void RunningConversions::stop_running() {
  for (Entry* entry : running_) entry->stop_.request();
}

}  // namespace app
