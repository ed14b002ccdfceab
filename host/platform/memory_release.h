// Gives memory the allocator keeps after it was freed back to the system
// (glibc's malloc_trim). Where the allocator has no such call, nothing.
#pragma once

namespace zu::platform {

void ReleaseFreedMemory();

}  // namespace zu::platform
