/*
 * Keeps one heap object per thread under a pthread key, whose destructor deletes the object at
 * thread exit. Set owns its argument from the call on, even when it throws.
 */
#include "host/platform/thread_slot.h"

#include <pthread.h>

#include <stdexcept>

namespace zu::platform {
namespace {

void DeleteValue(void* value) { delete static_cast<ThreadValue*>(value); }

pthread_key_t KeyOf(unsigned long key) { return static_cast<pthread_key_t>(key); }

}  // namespace

ThreadSlot::ThreadSlot() {
  pthread_key_t key;
  if (pthread_key_create(&key, DeleteValue) != 0)
    throw std::runtime_error("no thread-local slot is left for the library");
  key_ = static_cast<unsigned long>(key);
}

ThreadSlot::~ThreadSlot() {
  // pthread_key_delete runs no destructors, so this thread's value must go first.
  delete Get();
  pthread_key_delete(KeyOf(key_));
}

ThreadValue* ThreadSlot::Get() const {
  return static_cast<ThreadValue*>(pthread_getspecific(KeyOf(key_)));
}

void ThreadSlot::Set(ThreadValue* value) {
  ThreadValue* before = Get();
  // Without this check, setting the same pointer again would delete the object still in the slot.
  if (before == value) return;
  if (pthread_setspecific(KeyOf(key_), value) != 0) {
    delete value;
    throw std::runtime_error("the library could not keep a value for this thread");
  }
  delete before;
}

}  // namespace zu::platform
