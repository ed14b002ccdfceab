// What an open handle is, as a FileStatus (shared by LookAt and File::Status).
#pragma once

#include <windows.h>

#include "host/platform/file_identity.h"

namespace zu::platform {

// False (the reason saved) when the handle cannot be asked.
bool StatusOfHandle(HANDLE handle, FileStatus& status);

}  // namespace zu::platform
