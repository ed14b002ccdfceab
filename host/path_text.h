// Paths as the host holds them (UTF-8 text) and as std::filesystem holds them.
//
// A std::filesystem::path made straight from a std::string reads its bytes in
// the system's narrow encoding, which on Windows is not UTF-8: "Projekt
// Müller" would name another folder. These go through char8_t both ways, so
// the text is UTF-8 on every system (on POSIX the bytes pass unchanged).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zu {

inline std::filesystem::path PathOf(std::string_view text) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

inline std::string TextOf(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace zu
