// 8-bit texts of the system as UTF-8, for the pages and charts the host
// writes: valid UTF-8 sequences are kept and any other byte is read as
// Latin-1, so the result is always valid UTF-8 whatever the store holds.
#pragma once

#include <string>

std::string Latin1FallbackUtf8(const std::string& text);
