#include "exports/library_entry.h"

int fnZEL1() { return 42; }

int DllMain(void* /*instance*/, unsigned long /*reason*/, void* /*reserved*/) { return 1; }
