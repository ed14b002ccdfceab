// UTF-8 text to and from the wide text of the Windows API, for the test
// support's process and environment helpers.
#pragma once

#include <string>

namespace zel_test {

std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

}  // namespace zel_test
