// Where the user's interrupts come from: signals on POSIX, the console's
// control events on Windows (Ctrl-C as SIGINT, Ctrl-Break as SIGTERM, closing
// the console, logging off or shutting down as SIGHUP; the numbers are those
// of the POSIX signals on both systems).
//
// InstallInterruptSource makes every interrupt call take(number): take returns
// true for the first one, which it records; a later one ends the process as
// the system would without a handler, but never while shields_live() says an
// InterruptBlock guards work (on POSIX the signal is blocked and pending; on
// Windows the handler's own thread waits for the shields to go).
#pragma once

#include <memory>

namespace zu::platform {

constexpr int kInterruptHangUp = 1;
constexpr int kInterruptKeyboard = 2;
constexpr int kInterruptTerminate = 15;

using TakeInterrupt = bool (*)(int number);
using ShieldsLive = bool (*)();

// Installs the source once; take and shields_live must be safe to call from
// a signal handler (lock-free atomics only).
void InstallInterruptSource(TakeInterrupt take, ShieldsLive shields_live);

// Keeps interrupts from being delivered to the calling thread (and the
// threads it makes) for its life, where the system can; a pending one is
// delivered when it goes.
class InterruptBlock {
 public:
  InterruptBlock();
  ~InterruptBlock();
  InterruptBlock(const InterruptBlock&) = delete;
  InterruptBlock& operator=(const InterruptBlock&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

}  // namespace zu::platform
