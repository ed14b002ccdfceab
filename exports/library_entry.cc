#include "exports/library_entry.h"

#ifdef _WIN32
#include <windows.h>
#endif

int fnZEL1() { return 42; }

// The loader's entry: nothing to set up or tear down, so no work under the
// loader lock.
#ifdef _WIN32
extern "C" ZEL_EXPORT BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD /*reason*/,
                                          LPVOID /*reserved*/) {
  return TRUE;
}
#else
int DllMain(void* /*instance*/, unsigned long /*reason*/, void* /*reserved*/) { return 1; }
#endif
