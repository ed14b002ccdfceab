// The one way into the library's running code: calls wait for each other.
//
// The host platform under the library keeps a current project, a store cache
// and a cache directory per process, so a call holds one process-wide lock
// for its whole length, and one after another they give what they would give
// from a single thread. A gate refuses (ZEL_BUSY, nothing run) a call made
// from inside a callback of a running call on the same thread, which would
// otherwise wait for itself, and a call on a project handle that is in a call
// already. While the gate is held, the calling thread's settings (checks,
// wait, callbacks) are the host's; on leaving, the callbacks are taken away
// and the checks and the wait are again what they were (what code outside
// the C interface, such as the tool's own commands, set for the process).
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "host/services.h"

namespace zel_api {

// What a thread's calls use; zel_set_* change the calling thread's only.
struct ThreadSettings {
  bool host_checks = true;
  double wait_seconds = 10.0;
  zu::MessageSink messages;    // empty: standard error, as `zel` shows them
  zu::StatusSink statuses;     // empty: the progress display
  bool message_boxes = false;  // the system's boxes on the desktop (Windows)
};
ThreadSettings& CallingThreadSettings();

// True while the calling thread is inside a call of the library (so also in
// any callback of that call).
bool InCall();

class CallGate {
 public:
  // handle_busy: the project handle's flag, or nullptr for a call on none.
  explicit CallGate(std::atomic<bool>* handle_busy);
  ~CallGate();
  CallGate(const CallGate&) = delete;
  CallGate& operator=(const CallGate&) = delete;

  // False when the call was refused; refusal() then says why.
  bool entered() const { return entered_; }
  const std::string& refusal() const { return refusal_; }

 private:
  void Restore();

  std::atomic<bool>* handle_busy_ = nullptr;  // set only when this gate holds it
  std::unique_lock<std::mutex> lock_;
  bool host_checks_before_ = true;
  double wait_seconds_before_ = 10.0;
  bool entered_ = false;
  std::string refusal_;
};

}  // namespace zel_api
