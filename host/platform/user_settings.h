// The settings of the user and of the installation that the system reads
// from the operating system.
#pragma once

#include <string>

namespace zu::platform {

// The user's own data folder for the system: $XDG_DATA_HOME/zel when
// XDG_DATA_HOME is an absolute path, else $HOME/.local/share/zel on POSIX;
// %LOCALAPPDATA%\zel on Windows. "" when the variables it needs are not set.
std::string OwnDataFolder();

// Why OwnDataFolder() is empty, for a message ("neither XDG_DATA_HOME nor
// HOME is set").
const char* OwnDataFolderMissing();

// The installation's setting name as the installer wrote it: on Windows the
// REG_SZ value name of HKEY_LOCAL_MACHINE\Software\ZEL1, as UTF-8; POSIX
// installs write none. "" when there is none.
std::string InstalledSetting(const char* name);

}  // namespace zu::platform
