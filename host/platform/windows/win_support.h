// What the Windows implementations of host/platform/ share: the saved reason
// of a failure (system_error.h reads it).
#pragma once

#include <windows.h>

namespace zu::platform {

// Keeps GetLastError() (or error) as this thread's last failure; returns
// false so that a failing path can end with "return Failed();".
bool Failed();
bool Failed(DWORD error);

}  // namespace zu::platform
