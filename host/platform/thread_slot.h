// A slot that holds one object per thread, deleted when that thread ends.
//
// The library keeps no thread_local object that has a destructor: with
// MinGW's emulated TLS, such a destructor runs from winpthreads' key cleanup,
// which may already have freed the object's storage (a page fault at thread
// exit). A slot's objects live on the heap, and the system's own per-thread
// cleanup (a POSIX key, a Windows fiber-local slot) deletes them.
#pragma once

namespace zu::platform {

// What a slot holds; the slot deletes it through this destructor.
class ThreadValue {
 public:
  virtual ~ThreadValue() = default;
};

class ThreadSlot {
 public:
  ThreadSlot();   // throws std::runtime_error when the system has no slot left
  ~ThreadSlot();  // the calling thread's value is deleted; other threads' are
                  // on Windows, and are left on POSIX (their key is gone)
  ThreadSlot(const ThreadSlot&) = delete;
  ThreadSlot& operator=(const ThreadSlot&) = delete;

  // The calling thread's value, or nullptr before it set one.
  ThreadValue* Get() const;
  // Takes ownership; the value set before, if any, is deleted.
  void Set(ThreadValue* value);

 private:
  unsigned long key_ = 0;
};

}  // namespace zu::platform
