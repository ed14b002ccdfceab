// The program's command-line arguments as UTF-8 (on Windows taken from the
// wide command line, since the narrow argv is in the ANSI code page).
#pragma once

#include <string>
#include <vector>

namespace zu::platform {

// argv[0..argc) as UTF-8 texts.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace zu::platform
