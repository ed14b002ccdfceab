#include "host/platform/interrupt_source.h"

#include <windows.h>

#include <atomic>

namespace zu::platform {
namespace {

// How long a handler waits for the command to end after the console was
// closed: the system ends the process itself some seconds after the event.
constexpr DWORD kCloseGraceMs = 4500;
constexpr DWORD kPollMs = 20;

std::atomic<TakeInterrupt> g_take{nullptr};
std::atomic<ShieldsLive> g_shields_live{nullptr};

int InterruptNumber(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return kInterruptKeyboard;
    case CTRL_BREAK_EVENT:
      return kInterruptTerminate;
    default:
      return kInterruptHangUp;
  }
}

void WaitForShields() {
  const ShieldsLive live = g_shields_live.load();
  while (live && live()) ::Sleep(kPollMs);
}

// Runs on a thread of its own that the system starts for the event, so it
// may wait; returning FALSE hands the event to the default handler, which
// ends the process.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  const int number = InterruptNumber(event);
  const TakeInterrupt take = g_take.load();
  const bool first = take && take(number);
  if (number == kInterruptHangUp) {
    // The process ends once this returns, whatever it returns: give the
    // command the time to roll back (it ends the process when it is done).
    ::Sleep(kCloseGraceMs);
    return TRUE;
  }
  if (first) return TRUE;
  // The user insists, but a commit or the placing of outputs is not cut.
  WaitForShields();
  return FALSE;
}

}  // namespace

void InstallInterruptSource(TakeInterrupt take, ShieldsLive shields_live) {
  g_take.store(take);
  g_shields_live.store(shields_live);
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

// Console events come on a thread of their own, never to the guarded one;
// the handler waits for the shields instead (above).
struct InterruptBlock::Saved {};

InterruptBlock::InterruptBlock() = default;
InterruptBlock::~InterruptBlock() = default;

}  // namespace zu::platform
