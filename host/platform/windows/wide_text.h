// UTF-8 and the UTF-16 of the Windows API, both ways. A text that is not
// valid UTF-8 (or UTF-16) converts with U+FFFD in place of the bad part.
#pragma once

#include <string>
#include <string_view>

namespace zu::platform {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace zu::platform
