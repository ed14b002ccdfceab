/*
 * Tests for an ended process with signal 0, which checks existence and delivers nothing.
 */
#include "host/platform/process_id.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace zu::platform {

long OwnProcessId() { return static_cast<long>(::getpid()); }

bool ProcessIsGone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace zu::platform
