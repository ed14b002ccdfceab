/*
 * Writes are bounded by the given size and report truncation through the result; the comparison
 * walks both texts in place.
 */
#include "host/text_buffer.h"

#include <cctype>
#include <cstdio>
#include <cstring>

int CopyText(char* buffer, std::size_t size, std::string_view text) {
  if (buffer == nullptr || size == 0) return text.empty() ? 1 : 0;
  const std::size_t n = text.size() < size ? text.size() : size - 1;
  // memmove, since text may be a view into buffer itself.
  std::memmove(buffer, text.data(), n);
  buffer[n] = '\0';
  return n == text.size() ? 1 : 0;
}

int FormatText(char* buffer, std::size_t size, const char* format, ...) {
  if (buffer == nullptr || size == 0) return 0;
  va_list args;
  va_start(args, format);
  const int needed = std::vsnprintf(buffer, size, format, args);
  va_end(args);
  if (needed < 0) {
    buffer[0] = '\0';
    return 0;
  }
  // needed leaves out the terminator, so 8 characters in a buffer of 8 already count as cut.
  return static_cast<std::size_t>(needed) < size ? 1 : 0;
}

bool EqualsNoCase(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  for (; *a && *b; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) !=
        std::tolower(static_cast<unsigned char>(*b)))
      return false;
  }
  // Equal only if both ended together: "AB" against "ABC" compares the terminator with 'C'.
  return *a == *b;
}
