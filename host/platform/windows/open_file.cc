#include "host/platform/open_file.h"

#include "host/platform/windows/win_support.h"

namespace zu::platform {

std::FILE* OpenFile(const std::string& path, const char* mode) {
  // The runtime's mode for a handle programs started meanwhile do not
  // inherit is "N" where POSIX has "e".
  std::string windows_mode = mode ? mode : "";
  for (char& c : windows_mode) {
    if (c == 'e') c = 'N';
  }
  // The same bytes as on POSIX: no line ends turned into CRLF on the way.
  if (windows_mode.find_first_of("bt") == std::string::npos) windows_mode += 'b';
  return ::_wfopen(Wide(path).c_str(), Wide(windows_mode).c_str());
}

}  // namespace zu::platform
