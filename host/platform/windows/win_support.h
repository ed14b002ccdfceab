// What the Windows implementations of host/platform/ share: UTF-8 text to
// the wide API's text and back, and the saved reason of a failure
// (system_error.h reads it).
#pragma once

#include <windows.h>

#include <string>

namespace zu::platform {

// path as the wide API takes it; "" when it is not valid UTF-8.
std::wstring Wide(const std::string& path);
std::string Narrow(const std::wstring& text);

// Keeps GetLastError() (or error) as this thread's last failure; returns
// false so that a failing path can end with "return Failed();".
bool Failed();
bool Failed(DWORD error);

}  // namespace zu::platform
