/*
 * Converts text between UTF-8 and UTF-16 and remembers the last failure's code for later
 * questions. Code elsewhere returns Failed(), which saves the code and yields false; LastErrorText
 * and the LastErrorWas tests then read what was saved, not GetLastError.
 */
#include "host/platform/system_error.h"

#include <string>

#include "host/platform/windows/win_support.h"

namespace zu::platform {
namespace {

// One per thread, so a failure on another thread cannot replace the reason. A success does not
// clear it: it means something only right after a failure.
thread_local DWORD g_last_error = ERROR_SUCCESS;

}  // namespace

std::wstring Wide(const std::string& path) {
  if (path.empty()) return L"";
  // The first call only counts, the second converts. Ill-formed UTF-8 gives an empty result, the
  // same as an empty path, which callers such as File::Open report as an invalid name.
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                       static_cast<int>(path.size()), nullptr, 0);
  if (size <= 0) return L"";
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                      wide.data(), size);
  return wide;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return "";
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  if (size <= 0) return "";
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                      nullptr, nullptr);
  return narrow;
}

bool Failed() { return Failed(GetLastError()); }

bool Failed(DWORD error) {
  g_last_error = error;
  return false;
}

std::string LastErrorText() { return SystemErrorText(static_cast<int>(g_last_error)); }

std::string SystemErrorText(int code) {
  const DWORD error = static_cast<DWORD>(code);
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
      reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring text = length > 0 && message != nullptr ? std::wstring(message, length) : L"";
  // The system allocated the message, so it is freed here once copied.
  if (message != nullptr) LocalFree(message);
  // The system's texts end in a full stop and a line end; a message puts its
  // own punctuation after the reason.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.' ||
                           text.back() == L' '))
    text.pop_back();
  // A code without a text, were it 99999, gives "system error 99999".
  if (text.empty()) return "system error " + std::to_string(error);
  return Narrow(text);
}

int IoErrorCode() { return ERROR_IO_DEVICE; }

bool LastErrorWasNotFound() {
  return g_last_error == ERROR_FILE_NOT_FOUND || g_last_error == ERROR_PATH_NOT_FOUND;
}

bool LastErrorWasNotFolder() { return g_last_error == ERROR_DIRECTORY; }

bool LastErrorWasExists() {
  return g_last_error == ERROR_FILE_EXISTS || g_last_error == ERROR_ALREADY_EXISTS;
}

}  // namespace zu::platform
