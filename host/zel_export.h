// Marks the names libZEL1.so exports; exports/libZEL1.map is the list that the
// linker enforces.
#pragma once

#define ZEL_EXPORT __attribute__((visibility("default")))
