// What a struct stat says of a file, as a FileStatus (shared by LookAt and
// File::Status).
#pragma once

#include <sys/stat.h>

#include "host/platform/file_identity.h"

namespace zu::platform {

FileStatus StatusOf(const struct stat& info);

}  // namespace zu::platform
