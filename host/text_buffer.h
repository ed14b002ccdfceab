// Copying texts into the system's fixed-size, zero-terminated buffers.
//
// Every copy into a fixed buffer goes through these helpers: a text longer than
// the buffer is cut to fit (size - 1 characters and the terminator); nothing is
// ever written past the buffer. A size of 0 writes nothing.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string_view>

// Copies text (nullptr counts as empty) into buffer[size]. Returns 1 when the
// whole text fitted, 0 when it was cut.
int CopyText(char* buffer, std::size_t size, std::string_view text);
inline int CopyText(char* buffer, std::size_t size, const char* text) {
  return CopyText(buffer, size, std::string_view(text ? text : ""));
}
template <std::size_t N>
int CopyText(char (&buffer)[N], std::string_view text) {
  return CopyText(buffer, N, text);
}
template <std::size_t N>
int CopyText(char (&buffer)[N], const char* text) {
  return CopyText(buffer, N, text);
}

// snprintf into buffer[size]; the result is cut to fit. Returns 1 when the whole
// text fitted.
int FormatText(char* buffer, std::size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Case-insensitive comparison of two texts (ASCII letters); nullptr counts as empty.
bool EqualsNoCase(const char* a, const char* b);
