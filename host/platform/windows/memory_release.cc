#include "host/platform/memory_release.h"

#include <malloc.h>

namespace zu::platform {

// The C runtime's heap gives back its free blocks on request.
void ReleaseFreedMemory() { _heapmin(); }

}  // namespace zu::platform
