// Whether this user may read or write the file at path, asked before a
// command starts so that it fails with nothing changed.
#pragma once

#include <string>

namespace zu::platform {

enum class Access { kRead, kWrite };

// True when path may be opened so (access(2); _waccess on Windows, which
// knows only the read-only attribute, not the folder's permissions). False
// with the reason in LastErrorText.
bool MayAccess(const std::string& path, Access access);

}  // namespace zu::platform
