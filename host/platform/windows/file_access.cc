/*
 * Tells whether a path exists and may be read or written; the runtime's check looks at the
 * read-only attribute, not at access lists.
 */
#include "host/platform/file_access.h"

#include <io.h>

#include <cerrno>

#include "host/platform/windows/win_support.h"

namespace zu::platform {

bool MayAccess(const std::string& path, Access access) {
  constexpr int kRead = 4, kWrite = 2;
  const std::wstring wide = Wide(path);
  if (wide.empty()) return Failed(ERROR_INVALID_NAME);
  if (_waccess(wide.c_str(), access == Access::kRead ? kRead : kWrite) == 0) return true;
  return Failed(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
}

}  // namespace zu::platform
