/*
 * Asks access(2), which judges by the real user, not the effective one.
 */
#include "host/platform/file_access.h"

#include <unistd.h>

namespace zu::platform {

bool MayAccess(const std::string& path, Access access) {
  return ::access(path.c_str(), access == Access::kRead ? R_OK : W_OK) == 0;
}

}  // namespace zu::platform
