/*
 * Converts between UTF-8 and paths, going through u8string because a path built from plain char is
 * read in the system's code page on Windows, and opens files by UTF-8 name.
 */
#include "host/platform/path_text.h"

#include "host/platform/windows/wide_text.h"

namespace zu::platform {

std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return ::_wfopen(WideFromUtf8(path).c_str(), WideFromUtf8(mode ? mode : "").c_str());
}

}  // namespace zu::platform
