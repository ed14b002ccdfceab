// The host's currency list: "CURRENCY.DAT" in the system cache directory, one
// currency a line, its symbol, a tab and its name. A project's currency is
// listed once, by its symbol (compared exactly). The list is rewritten through
// a temporary file renamed over it, so a failed write never leaves it cut short.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "host/czu_config.h"
#include "host/czu_project.h"
#include "host/services.h"

namespace {

constexpr int kTCard = 2230;
constexpr const char* kCurrencyListName = "CURRENCY.DAT";

// Tabs and line ends would break the list's line format.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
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
  CzuProjectConfig card(*this, kTCard);
  if (!card.IsValid()) return 0;
  CzuString symbol;
  CzuString name;
  if (!card.GetValue("Currency Symbol", symbol) || symbol.IsBlank()) return 0;
  card.GetValue("Currency Name", name);

  char cacheDir[512] = {};
  if (!UVERegGetInstallDir("SystemCacheDir", cacheDir, sizeof cacheDir) || !*cacheDir) return 0;
  const std::string path = std::string(cacheDir) + "/" + kCurrencyListName;

  std::string contents;
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::ostringstream read;
      read << in.rdbuf();
      contents = read.str();
    }
  }
  const std::string listedSymbol = OneLine(symbol.str());
  if (ListsSymbol(contents, listedSymbol)) return 1;

  if (!contents.empty() && contents.back() != '\n') contents += '\n';
  contents += listedSymbol + "\t" + OneLine(name.str()) + "\n";

  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << contents;
    out.flush();
    if (!out) {
      out.close();
      std::remove(temporary.c_str());
      return 0;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return 0;
  }
  return 1;
}
