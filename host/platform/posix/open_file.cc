/*
 * Hands the path's bytes to fopen unchanged; null means it failed.
 */
#include "host/platform/open_file.h"

namespace zu::platform {

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

}  // namespace zu::platform
