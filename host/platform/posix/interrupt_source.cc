#include "host/platform/interrupt_source.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>

namespace zu::platform {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
static_assert(SIGHUP == kInterruptHangUp && SIGINT == kInterruptKeyboard &&
              SIGTERM == kInterruptTerminate);

std::atomic<TakeInterrupt> g_take{nullptr};

extern "C" void OnSignal(int signal_number) {
  const TakeInterrupt take = g_take.load();
  if (take && take(signal_number)) return;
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

// The shields need no asking here: while one lives its thread blocks the
// signals, and the shields' threads are the ones that take them.
void InstallInterruptSource(TakeInterrupt take, ShieldsLive /*shields_live*/) {
  g_take.store(take);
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

struct InterruptBlock::Saved {
  sigset_t previous_mask{};
};

InterruptBlock::InterruptBlock() : saved_(std::make_unique<Saved>()) {
  const sigset_t set = InterruptSet();
  if (pthread_sigmask(SIG_BLOCK, &set, &saved_->previous_mask) != 0) saved_.reset();
}

InterruptBlock::~InterruptBlock() {
  if (saved_) pthread_sigmask(SIG_SETMASK, &saved_->previous_mask, nullptr);
}

}  // namespace zu::platform
