// Opening a file by its name as the host holds it (UTF-8 text, host/path_text.h)
// with the C library's streams; a narrow name would be read in the ANSI code
// page on Windows.
#pragma once

#include <cstdio>
#include <string>

namespace zu::platform {

// std::fopen of a UTF-8 path; mode as for fopen, with "e" for a file that
// programs started meanwhile do not inherit. The file holds the bytes written
// on every system (Windows: binary unless mode asks for "t").
std::FILE* OpenFile(const std::string& path, const char* mode);

}  // namespace zu::platform
