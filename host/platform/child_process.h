// Another process of a program, started with arguments (no shell), its
// standard input empty and its standard output and error read back whole.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zu::platform {

struct ChildResult {
  int exit_status = -1;  // -1 when it could not be started or did not exit itself
  std::string out, err;  // what it wrote to its standard output and error
};

// Runs program with args and waits for it to end.
ChildResult RunChild(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace zu::platform
