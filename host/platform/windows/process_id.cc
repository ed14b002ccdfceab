#include "host/platform/process_id.h"

#include <windows.h>

namespace zu::platform {

long OwnProcessId() { return static_cast<long>(GetCurrentProcessId()); }

bool ProcessIsGone(long pid) {
  const HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  // No such process: the id is not in use. Refused: it runs, as another's.
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  // Signalled once it has exited, whatever its exit code (GetExitCodeProcess
  // cannot tell an exit with 259 from a process still running).
  const bool gone = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return gone;
}

}  // namespace zu::platform
