// One T per thread, made on the thread's first use and deleted when the
// thread ends; what the library uses in place of a thread_local object that
// has a destructor (see host/platform/thread_slot.h for why).
//
//   std::string& LastError() {
//     static zu::PerThread<std::string> text;
//     return text.Mine();
//   }
#pragma once

#include "host/platform/thread_slot.h"

namespace zu {

template <class T>
class PerThread {
 public:
  // The calling thread's T, value-initialised on its first use.
  T& Mine() {
    auto* held = static_cast<Held*>(slot_.Get());
    if (held == nullptr) {
      held = new Held();
      slot_.Set(held);
    }
    return held->value;
  }

 private:
  struct Held : platform::ThreadValue {
    T value{};
  };
  platform::ThreadSlot slot_;
};

}  // namespace zu
