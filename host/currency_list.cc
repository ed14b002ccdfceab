// The host's currency list: "CURRENCY.DAT" in the cache directory that
// writes go to (the chosen one, else the user's own: host/own_cache_dir.h; the
// shipped data is never written), one currency a line, its symbol, a tab and
// its name. A project's currency is listed once, by its symbol (compared
// exactly). The list is rewritten under the cache directory's lock and staged
// (host/staged_output.h), so two relocations never lose each other's currency
// and a failed write never leaves it cut short. A list that cannot be read is
// left as it is (rewriting it would drop every currency it lists). A list that
// cannot be written is said so once per process, on standard error.
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "host/cache_dir_lock.h"
#include "host/czu_config.h"
#include "host/czu_project.h"
#include "host/own_cache_dir.h"
#include "host/platform/durable_file.h"
#include "host/platform/file_identity.h"
#include "host/platform/system_error.h"
#include "host/services.h"
#include "host/staged_output.h"
#include "host/system_constants.h"

namespace {

constexpr const char* kCurrencyListName = "CURRENCY.DAT";

// Tabs and line ends would break the list's line format.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// Reads the whole list at path into contents. True when read, or when there
// is no list yet (contents empty); false (why set) when a list is there but
// cannot be read: not a regular file, no permission, a read error. A FIFO is
// opened without waiting for a writer.
bool ReadList(const std::string& path, std::string& contents, std::string& why) {
  contents.clear();
  zu::platform::File file;
  if (!file.Open(path, zu::platform::FileMode::kRead)) {
    if (zu::platform::LastErrorWasNotFound()) return true;
    why = zu::platform::LastErrorText();
    return false;
  }
  zu::platform::FileStatus info;
  if (!file.Status(info) || info.kind != zu::platform::FileKind::kRegular) {
    why = "not a regular file";
    return false;
  }
  if (!file.ReadAll(contents)) {
    why = zu::platform::LastErrorText();
    contents.clear();
    return false;
  }
  return true;
}

// Says once per process that the currency list at path is not written, and why.
void SayNotWritten(const std::string& path, const std::string& why, const std::string& symbol) {
  static bool said = false;
  if (said) return;
  said = true;
  std::fprintf(stderr,
               "zel: the currency list %s cannot be written (%s); the project's currency %s is not "
               "listed in it\n",
               path.c_str(), why.c_str(), symbol.c_str());
}

bool ListsSymbol(const std::string& contents, const std::string& symbol) {
  std::istringstream lines(contents);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.substr(0, line.find('\t')) == symbol) return true;
  }
  return false;
}

}  // namespace

int CzuProject::AppendProjCurrencyToCurrencyDat() {
  if (!valid_) return 0;
  CzuProjectConfig card(*this, kTCardRecord);
  if (!card.IsValid()) return 0;
  CzuString symbol;
  CzuString name;
  if (!card.GetValue("Currency Symbol", symbol) || symbol.IsBlank()) return 0;
  card.GetValue("Currency Name", name);

  std::string cacheDir;
  const zu::Status writable = zu::WritableCacheDir(cacheDir);
  // Joined as the system writes paths, since the messages below name it.
  const std::string path =
      cacheDir + static_cast<char>(std::filesystem::path::preferred_separator) + kCurrencyListName;
  if (!writable.ok) {
    SayNotWritten(cacheDir.empty() ? kCurrencyListName : path, writable.error, symbol.str());
    return 0;
  }
  zu::CacheDirLock lock(cacheDir, path);
  if (!lock.held()) {
    SayNotWritten(path, lock.status().error, symbol.str());
    return 0;
  }
  zu::RemoveEditLeftovers(path);

  std::string contents;
  std::string why;
  if (!ReadList(path, contents, why)) {
    std::fprintf(stderr,
                 "zel: %s cannot be read (%s); it is left as it was, without the project's "
                 "currency %s\n",
                 path.c_str(), why.c_str(), symbol.str().c_str());
    return 0;
  }
  const std::string listedSymbol = OneLine(symbol.str());
  if (ListsSymbol(contents, listedSymbol)) return 1;

  if (!contents.empty() && contents.back() != '\n') contents += '\n';
  contents += listedSymbol + "\t" + OneLine(name.str()) + "\n";

  zu::StagedOutput list("the currency list");
  zu::Status written = list.Prepare(path);
  if (written.ok) written = list.Write(contents);
  if (written.ok) written = list.Place();
  if (!written.ok) {
    SayNotWritten(path, written.error, symbol.str());
    return 0;
  }
  return 1;
}
