#include "host/platform/user_settings.h"

#include <cstdlib>

namespace zu::platform {

std::string OwnDataFolder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is to be ignored: it would name a different
  // folder in every working directory.
  if (data_home && data_home[0] == '/') return std::string(data_home) + "/zel";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/zel";
  return "";
}

const char* OwnDataFolderMissing() { return "neither XDG_DATA_HOME nor HOME is set"; }

std::string InstalledSetting(const char* /*name*/) { return ""; }

}  // namespace zu::platform
