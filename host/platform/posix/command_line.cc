#include "host/platform/command_line.h"

namespace zu::platform {

// The bytes as given: POSIX paths and arguments are bytes, and the system
// reads them as UTF-8 already.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
  return arguments;
}

}  // namespace zu::platform
