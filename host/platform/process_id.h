// Processes by number: this one's, and whether another has ended.
#pragma once

namespace zu::platform {

long OwnProcessId();

// True only when no process pid runs any more (kill(pid, 0) says ESRCH;
// Windows: it cannot be opened as no such process, or has an exit code). A
// process that exists but may not be signalled or opened is not gone.
// REQUIRES: pid > 0.
bool ProcessIsGone(long pid);

}  // namespace zu::platform
