#include "vtproj/files/termination_cleanup.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace vtproj {
namespace {

// Slots are written by their owner and read by the handler, which may run on
// any thread at any moment; the state word orders the two. Only
// async-signal-safe calls are made in the handler.
enum SlotState : int { kFree, kFilling, kArmed, kRemoving, kRemoved };

struct Slot {
  std::atomic<int> state{kFree};
  int directory_fd = -1;
  char name[256] = {};
};

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::array<Slot, 128> slots;
struct sigaction previous_actions[std::size(kTerminationSignals)];

void remove_registered_files() {
  for (Slot& slot : slots) {
    int armed = kArmed;
    if (!slot.state.compare_exchange_strong(armed, kRemoving)) continue;
    ::unlinkat(slot.directory_fd, slot.name, 0);
    slot.state.store(kRemoved);
  }
}

void on_termination_signal(int signal_number) {
  const int saved_errno = errno;
  remove_registered_files();
  for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i) {
    if (kTerminationSignals[i] != signal_number) continue;
    const struct sigaction& previous = previous_actions[i];
    if (previous.sa_handler == SIG_DFL) {
      // End as the signal would have ended the process.
      ::signal(signal_number, SIG_DFL);
      ::raise(signal_number);
    } else if (previous.sa_flags & SA_SIGINFO) {
      // The program's own handler, with what can be told of the signal.
      siginfo_t info {};
      info.si_signo = signal_number;
      info.si_code = SI_USER;
      previous.sa_sigaction(signal_number, &info, nullptr);
    } else if (previous.sa_handler != SIG_IGN) {
      previous.sa_handler(signal_number);
    }
  }
  errno = saved_errno;
}

void install_handlers() {
  for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i) {
    struct sigaction current {};
    if (::sigaction(kTerminationSignals[i], nullptr, &current) != 0) continue;
    if (current.sa_handler == SIG_IGN) continue;  // e.g. a program started with nohup
    previous_actions[i] = current;
    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    sigfillset(&action.sa_mask);  // one cleanup at a time
    action.sa_flags = SA_RESTART;
    ::sigaction(kTerminationSignals[i], &action, nullptr);
  }
}

}  // namespace

int remove_on_termination_signal(int directory_fd, std::string_view name) {
  if (name.empty() || name.size() >= sizeof(Slot::name)) return -1;
  static std::once_flag installed;
  std::call_once(installed, install_handlers);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    int free = kFree;
    if (!slots[i].state.compare_exchange_strong(free, kFilling)) continue;
    slots[i].directory_fd = directory_fd;
    std::memcpy(slots[i].name, name.data(), name.size());
    slots[i].name[name.size()] = '\0';
    slots[i].state.store(kArmed);
    return static_cast<int>(i);
  }
  return -1;
}

void withdraw_removal_on_signal(int ticket) {
  if (ticket < 0 || ticket >= static_cast<int>(slots.size())) return;
  Slot& slot = slots[ticket];
  int armed = kArmed;
  if (!slot.state.compare_exchange_strong(armed, kFilling)) {
    // The handler got there first: let it finish with the descriptor.
    while (slot.state.load() == kRemoving) ::sched_yield();
  }
  slot.state.store(kFree);
}

}  // namespace vtproj
