#include "host/interrupt.h"

#include <atomic>

namespace zu {
namespace {

// Set by the handler: a lock-free atomic is safe to store from a signal.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
// How many shields live; while any does, Interrupted() is false.
std::atomic<int> g_shields{0};

bool TakeFirst(int signal_number) {
  int expected = 0;
  return g_signal.compare_exchange_strong(expected, signal_number);
}

bool ShieldsLive() { return g_shields.load() != 0; }

}  // namespace

void InstallInterruptHandlers() { platform::InstallInterruptSource(TakeFirst, ShieldsLive); }

bool Interrupted() { return g_shields.load() == 0 && g_signal.load() != 0; }

int InterruptSignal() { return g_signal.load(); }

InterruptShield::InterruptShield() {
  arrived_before_ = g_signal.load() != 0;
  ++g_shields;
}

InterruptShield::~InterruptShield() { --g_shields; }

}  // namespace zu
