/*
 * Converts between UTF-8 and wide text in two passes, one to measure and one to fill a buffer of
 * exactly that size.
 */
#include "support/windows/wide_text.h"

#include <windows.h>

namespace zel_test {

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  // The explicit length leaves the terminator out of the count, so size is exactly the text's
  // length; a zero length would fail, hence the early return.
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                      nullptr, nullptr);
  return narrow;
}

}  // namespace zel_test
