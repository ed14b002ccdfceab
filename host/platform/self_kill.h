// The fault switches' crash: this process ended at once, with no clean-up
// and no handler run, as a SIGKILL ends it on Linux.
#pragma once

namespace zu::platform {

// Never returns. On Windows the exit code is 137, the status a parent sees
// for a SIGKILL on Linux, so that the kill tests expect one status on both.
[[noreturn]] void KillOwnProcess();

}  // namespace zu::platform
