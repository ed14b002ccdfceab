/*
 * Finds the program through the /proc/self/exe link and a module through the dynamic linker.
 */
#include "host/platform/module_path.h"

#include <dlfcn.h>

#include <system_error>

namespace zu::platform {

std::filesystem::path ExecutablePath() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : exe;
}

std::filesystem::path ModulePathOf(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || !info.dli_fname) return {};
  // This is the name the module was loaded under, so it can be relative.
  return info.dli_fname;
}

}  // namespace zu::platform
