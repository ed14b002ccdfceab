#include "host/interrupt.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>

namespace zu {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Set by the handler: a lock-free atomic is safe to store from a signal.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
// How many shields live; while any does, Interrupted() is false.
std::atomic<int> g_shields{0};

extern "C" void OnSignal(int signal_number) {
  int expected = 0;
  if (g_signal.compare_exchange_strong(expected, signal_number)) return;
  // A second signal: the user insists. The default action ends the process.
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

sigset_t InterruptSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kSignals) sigaddset(&set, signal_number);
  return set;
}

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls resume: the flag, not EINTR, ends the work.
  action.sa_flags = SA_RESTART;
  for (const int signal_number : kSignals) {
    struct sigaction previous {};
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
      continue;
    sigaction(signal_number, &action, nullptr);
  }
}

bool Interrupted() { return g_shields.load() == 0 && g_signal.load() != 0; }

int InterruptSignal() { return g_signal.load(); }

InterruptShield::InterruptShield() {
  const sigset_t set = InterruptSet();
  blocked_ = pthread_sigmask(SIG_BLOCK, &set, &previous_mask_) == 0;
  arrived_before_ = g_signal.load() != 0;
  ++g_shields;
}

InterruptShield::~InterruptShield() {
  --g_shields;
  if (blocked_) pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

}  // namespace zu
