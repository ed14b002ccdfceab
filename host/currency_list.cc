// The host's currency list: "CURRENCY.DAT" in the system cache directory, one
// currency a line, its symbol, a tab and its name. A project's currency is
// listed once, by its symbol (compared exactly). The list is rewritten through
// a temporary file renamed over it, so a failed write never leaves it cut short.
// A list that cannot be read is left as it is (rewriting it would drop every
// currency it lists), with a message on standard error.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "host/czu_config.h"
#include "host/czu_project.h"
#include "host/services.h"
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
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    why = std::strerror(errno);
    return false;
  }
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (!ok) why = "not a regular file";
  char buffer[8192];
  while (ok) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      why = std::strerror(errno);
      ok = false;
      break;
    }
    contents.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return ok;
}

// Writes contents to a new file at path: never through a symbolic link or
// into a file that is there already (O_NOFOLLOW, O_EXCL).
bool WriteNewFile(const std::string& path, const std::string& contents) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < contents.size()) {
    const ssize_t wrote = ::write(fd, contents.data() + done, contents.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    ok = wrote > 0;
    if (ok) done += static_cast<std::size_t>(wrote);
  }
  ok = ::fsync(fd) == 0 && ok;
  return ::close(fd) == 0 && ok;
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

  char cacheDir[kTextSize] = {};
  if (!UVERegGetInstallDir("SystemCacheDir", cacheDir, sizeof cacheDir) || !*cacheDir) return 0;
  const std::string path = std::string(cacheDir) + "/" + kCurrencyListName;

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

  // A temporary of this name left by a killed process (or planted) is
  // removed, never written through.
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  ::unlink(temporary.c_str());
  if (!WriteNewFile(temporary, contents)) {
    ::unlink(temporary.c_str());
    return 0;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return 0;
  }
  return 1;
}
