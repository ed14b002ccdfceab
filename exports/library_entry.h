// The library's own entry points: a presence check and the load/unload hook.
#pragma once

#include "host/zel_export.h"

extern "C" {
// Always 42: lets a host check that it loaded this library.
ZEL_EXPORT int fnZEL1();
// Called by the platform at load and unload (reason); does no work and
// returns 1 (TRUE) for every reason. On Windows it is the DLL's real entry,
// BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID), declared where it is defined
// (windows.h stays out of the headers the system's code includes).
#ifndef _WIN32
ZEL_EXPORT int DllMain(void* instance, unsigned long reason, void* reserved);
#endif
}
