/*
 * Thin wrappers over the C library's environment calls and mkdtemp, with Linux's values for the
 * shared constants.
 */
#include "support/environment.h"

#include <stdlib.h>

#include <filesystem>

namespace zel_test {

const char* const kUserDataHome = "XDG_DATA_HOME";
const char kPathSeparator = '/';

bool IsFolderLockFile(const std::string&) { return false; }

void SetEnvironment(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

void UnsetEnvironment(const std::string& name) { unsetenv(name.c_str()); }

std::string MakeUniqueTempDir(const std::string& prefix) {
  // mkdtemp overwrites the six X's in place, so pattern itself becomes the new folder's path.
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

}  // namespace zel_test
