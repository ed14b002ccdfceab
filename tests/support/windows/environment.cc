#include "support/environment.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "support/windows/wide_text.h"

namespace zel_test {

const char* const kUserDataHome = "LOCALAPPDATA";
const char kPathSeparator = '\\';

// Both the C runtime's copy (getenv) and the process's block (what
// CreateProcessW hands to children) are changed.
bool IsFolderLockFile(const std::string& name) { return name == ".zel-lock"; }

void SetEnvironment(const std::string& name, const std::string& value) {
  _wputenv_s(Widen(name).c_str(), Widen(value).c_str());
  SetEnvironmentVariableW(Widen(name).c_str(), Widen(value).c_str());
}

void UnsetEnvironment(const std::string& name) {
  _wputenv_s(Widen(name).c_str(), L"");
  SetEnvironmentVariableW(Widen(name).c_str(), nullptr);
}

std::string MakeUniqueTempDir(const std::string& prefix) {
  static std::mt19937_64 random(std::random_device{}() ^ GetCurrentProcessId() ^ GetTickCount64());
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    const std::filesystem::path path = base / std::filesystem::u8path(name);
    // Fails when the name is taken: only a folder this call made is returned.
    if (CreateDirectoryW(path.wstring().c_str(), nullptr)) return Narrow(path.wstring());
    if (GetLastError() != ERROR_ALREADY_EXISTS) return "";
  }
  return "";
}

}  // namespace zel_test
