// Marks the names libZEL1.so exports; exports/libZEL1.map is the list that the
// linker enforces. The Windows build defines it as __declspec(dllexport) for
// ZEL1.dll.
#pragma once

#ifndef ZEL_EXPORT
#define ZEL_EXPORT __attribute__((visibility("default")))
#endif
