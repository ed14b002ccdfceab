#include "host/platform/self_kill.h"

#include <windows.h>

#include <cstdlib>

namespace zu::platform {

void KillOwnProcess() {
  TerminateProcess(GetCurrentProcess(), 128 + 9);
  std::abort();  // not reached: termination does not return to the caller
}

}  // namespace zu::platform
