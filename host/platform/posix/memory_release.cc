/*
 * Asks glibc to return free heap memory, keeping no spare at the top.
 */
#include "host/platform/memory_release.h"

#include <malloc.h>

namespace zu::platform {

void ReleaseFreedMemory() { malloc_trim(0); }

}  // namespace zu::platform
