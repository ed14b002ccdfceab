/*
 * Finds the file of the running program or of the module that holds a given address; an empty path
 * means failure.
 */
#include "host/platform/module_path.h"

#include <windows.h>

#include <string>

namespace zu::platform {
namespace {

// The module's file name, grown until it fits (long paths exceed MAX_PATH).
std::filesystem::path ModuleFileName(HMODULE module) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    // A length equal to the buffer's size means the name was cut. Doubling from 260 gives up after
    // 33280.
    if (length < name.size()) {
      name.resize(length);
      return std::filesystem::path(name);
    }
    if (name.size() >= 32768) return {};
    name.resize(name.size() * 2);
  }
}

}  // namespace

std::filesystem::path ExecutablePath() { return ModuleFileName(nullptr); }

std::filesystem::path ModulePathOf(const void* address) {
  HMODULE module = nullptr;
  // The module's reference count stays unchanged, so there is no FreeLibrary to make.
  if (!::GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(address), &module)) {
    return {};
  }
  return ModuleFileName(module);
}

}  // namespace zu::platform
