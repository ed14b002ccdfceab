/*
 * mkdtemp for the MinGW-w64 C runtime, which lacks it: lets examples/host.c,
 * a POSIX C program, build unchanged for Windows
 * (x86_64-w64-mingw32-gcc -include examples/windows/mkdtemp.h ...).
 */
#ifndef ZEL_EXAMPLES_WINDOWS_MKDTEMP_H_
#define ZEL_EXAMPLES_WINDOWS_MKDTEMP_H_

#include <direct.h>
#include <io.h>
#include <stddef.h>

/* Replaces the trailing XXXXXX of pattern and creates that folder; NULL when
 * no free name was found or the folder could not be made. */
static inline char* mkdtemp(char* pattern) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    char candidate[4096];
    size_t length = 0;
    while (pattern[length] != '\0' && length + 1 < sizeof candidate) {
      candidate[length] = pattern[length];
      ++length;
    }
    candidate[length] = '\0';
    if (_mktemp_s(candidate, length + 1) != 0) return NULL;
    if (_mkdir(candidate) == 0) {
      for (size_t i = 0; i < length; ++i) pattern[i] = candidate[i];
      return pattern;
    }
  }
  return NULL;
}

#endif
