#include "host/platform/thread_slot.h"

#include <windows.h>

#include <stdexcept>

namespace zu::platform {
namespace {

// Called by Windows when a thread ends and, for every thread's value, when
// the slot is freed (as the library unloads), so no value outlives its code.
void NTAPI DeleteValue(void* value) { delete static_cast<ThreadValue*>(value); }

DWORD IndexOf(unsigned long key) { return static_cast<DWORD>(key); }

}  // namespace

ThreadSlot::ThreadSlot() {
  const DWORD index = FlsAlloc(DeleteValue);
  if (index == FLS_OUT_OF_INDEXES)
    throw std::runtime_error("no thread-local slot is left for the library");
  key_ = static_cast<unsigned long>(index);
}

ThreadSlot::~ThreadSlot() { FlsFree(IndexOf(key_)); }

ThreadValue* ThreadSlot::Get() const {
  return static_cast<ThreadValue*>(FlsGetValue(IndexOf(key_)));
}

void ThreadSlot::Set(ThreadValue* value) {
  ThreadValue* before = Get();
  if (before == value) return;
  if (!FlsSetValue(IndexOf(key_), value)) {
    delete value;
    throw std::runtime_error("the library could not keep a value for this thread");
  }
  delete before;
}

}  // namespace zu::platform
