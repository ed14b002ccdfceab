// Where the running code lies on disk: the program's file and the file of the
// module (the program or a shared library) that holds a given address.
#pragma once

#include <filesystem>

namespace zu::platform {

// The running program's file; empty when it cannot be told.
std::filesystem::path ExecutablePath();

// The file of the module holding address (a function of that module); empty
// when it cannot be told.
std::filesystem::path ModulePathOf(const void* address);

}  // namespace zu::platform
