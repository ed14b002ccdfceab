#include "host/platform/self_kill.h"

#include <csignal>
#include <cstdlib>

namespace zu::platform {

void KillOwnProcess() {
  std::raise(SIGKILL);
  std::abort();  // not reached: SIGKILL cannot be caught
}

}  // namespace zu::platform
