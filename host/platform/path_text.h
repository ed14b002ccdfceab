// Paths held as text: every path the system keeps in a std::string is UTF-8,
// on Windows too, where a narrow text would otherwise be read in the ANSI code
// page. Convert between such texts and std::filesystem::path only here, and
// open files by name through OpenFile.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace zu::platform {

std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8FromPath(const std::filesystem::path& path);

// std::fopen of a UTF-8 path (mode as for fopen).
std::FILE* OpenFile(const std::string& path, const char* mode);

}  // namespace zu::platform
