/*
 * Claims are made in a fixed order: the thread's own flag is checked, the handle's flag taken,
 * then the process lock, and last the host's settings are swapped. Leaving restores the settings
 * before unlocking, so the next thread never saves this call's settings as the ones to return to.
 */
#include "api/call_gate.h"

#include "api/host_checks.h"
#include "host/per_thread.h"
#include "host/store_file.h"

namespace zel_api {
namespace {

std::mutex& LibraryLock() {
  static std::mutex lock;
  return lock;
}

thread_local bool t_in_call = false;

void ApplyToHost(const ThreadSettings& settings) {
  SetHostChecks(settings.host_checks);
  zu::SetRunWaitSeconds(settings.wait_seconds);
  zu::SetMessageSink(settings.messages);
  zu::SetStatusSink(settings.statuses);
  zu::SetMessageBoxes(settings.message_boxes);
}

}  // namespace

ThreadSettings& CallingThreadSettings() {
  static zu::PerThread<ThreadSettings> settings;
  return settings.Mine();
}

bool InCall() { return t_in_call; }

CallGate::CallGate(std::atomic<bool>* handle_busy) {
  if (t_in_call) {
    refusal_ =
        "called from inside a callback of a running call: a callback may call only "
        "zel_last_error, zel_status_string, zel_version, zel_free and the zel_set_ functions";
    return;
  }
  // exchange tests and claims in one step. On refusal handle_busy_ stays null, so the destructor
  // leaves the other call's flag set.
  if (handle_busy && handle_busy->exchange(true)) {
    refusal_ = "the project is in a call already (on another thread); nothing was done";
    return;
  }
  handle_busy_ = handle_busy;
  try {
    lock_ = std::unique_lock<std::mutex>(LibraryLock());
    host_checks_before_ = HostChecksEnabled();
    wait_seconds_before_ = zu::RunWaitSeconds();
    ApplyToHost(CallingThreadSettings());
  } catch (...) {
    // A constructor that throws gets no destructor call, so what was taken is given back here.
    if (lock_.owns_lock()) Restore();
    if (lock_.owns_lock()) lock_.unlock();
    if (handle_busy_) handle_busy_->store(false);
    throw;
  }
  t_in_call = true;
  entered_ = true;
}

// No callback is kept past the call that installed it.
void CallGate::Restore() {
  // The sinks stay empty here, which is what removes the callbacks.
  ThreadSettings between;
  between.host_checks = host_checks_before_;
  between.wait_seconds = wait_seconds_before_;
  ApplyToHost(between);
}

CallGate::~CallGate() {
  if (entered_) {
    Restore();
    t_in_call = false;
  }
  if (lock_.owns_lock()) lock_.unlock();
  if (handle_busy_) handle_busy_->store(false);
}

}  // namespace zel_api
