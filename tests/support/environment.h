// The test process's environment and temporary folders, on either system.
// Children started after a change inherit it.
#pragma once

#include <string>

namespace zel_test {

// The variable naming the user's own data folder, where the tool keeps its
// own files when no cache folder is chosen: XDG_DATA_HOME on Linux,
// LOCALAPPDATA on Windows.
extern const char* const kUserDataHome;

// The separator the system writes between a folder and a name ('/'; '\\' on
// Windows, as the tool prints paths there).
extern const char kPathSeparator;

// name in the folder dir, joined as the tool writes it in its messages
// (dir + '/' + name on Linux, dir + '\\' + name on Windows).
inline std::string Joined(const std::string& dir, const std::string& name) {
  return dir + kPathSeparator + name;
}

// Whether name is the file the tool's lock of a folder leaves in it: none on
// Linux, where the folder itself is locked; ".zel-lock" on Windows, made at
// the first lock and kept, as folders cannot be locked there.
bool IsFolderLockFile(const std::string& name);

void SetEnvironment(const std::string& name, const std::string& value);
void UnsetEnvironment(const std::string& name);

// Creates a new folder, private to the user, named prefix followed by a
// unique suffix, in the system's temporary folder; its path ("" on failure).
std::string MakeUniqueTempDir(const std::string& prefix);

}  // namespace zel_test
