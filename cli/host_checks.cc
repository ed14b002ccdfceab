/*
 * Checks the relocation database, the project directory and the user's locations before a command
 * relies on them, and reports each problem on standard error. ResolveLocation reads the full
 * location list, matches a name or a code, and falls back on NearestNames, which ranks by
 * EditDistance, to suggest alternatives. Codes are compared in the form CodeText gives them. One
 * process-wide flag, on by default, turns the checks off; the path and lookup helpers ignore it.
 */
#include "cli/host_checks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "host/czu_object.h"
#include "host/czu_odb.h"
#include "host/czu_project.h"
#include "host/services.h"
#include "relocdb/relocdb.h"

namespace zel_cli {
namespace {

// The same exit status as kUsageError.
constexpr int kCheckFailed = 2;
constexpr std::size_t kSuggestions = 3;

bool& ChecksFlag() {
  static bool enabled = true;
  return enabled;
}

std::string Upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // non-ASCII letters can have as plain char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The stored code number as the decimal text the library makes of it.
std::string CodeText(const std::string& stored) {
  // Text that does not start with a number, or whose number does not fit an int, is returned
  // unchanged; the range test must come before the cast. Otherwise the fraction is cut: "123.0"
  // and "0123" both become "123", and "12.9" becomes "12".
  char* end = nullptr;
  const double number = std::strtod(stored.c_str(), &end);
  if (end == stored.c_str() || !std::isfinite(number) || std::fabs(number) >= 2147483648.0) {
    return stored;
  }
  return std::to_string(static_cast<int>(number));
}

// Every listed location, in store order; false when the database cannot be read.
bool ListLocations(std::vector<Location>& locations) {
  CzuODB database(0, RelocationDatabasePath().c_str(), 0);
  if (!database.IsValid()) return false;
  CStrList names, codes;
  database.Open(0);
  database.LoadAllSlots(kLocationSymbolsObject, names, codes);
  database.Close(0);
  for (std::size_t i = 0; i < names.items().size(); ++i) {
    // Names and codes are paired by position. A name without a partner gets an empty code, which
    // the code lookups skip.
    const std::string code = i < codes.items().size() ? CodeText(codes.items()[i]) : "";
    locations.push_back({names.items()[i], code});
  }
  return true;
}

bool HasCountryData(const std::string& code) {
  CzuString object;
  ZEL_RelocDB_GetCountryDataName(code.c_str(), object);
  return CzuGenericObject(0, RelocationDatabasePath().c_str(), object.Text()).IsValid() != 0;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

void SetHostChecks(bool enabled) { ChecksFlag() = enabled; }
bool HostChecksEnabled() { return ChecksFlag(); }

std::string RelocationDatabasePath() {
  char path[512] = {};
  ZEL_RelocDB_GetPath(path);
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? std::string(path) : absolute.lexically_normal().string();
}

// Fixes the cache directory as an absolute path, so a relative one does not come to mean another
// folder once GuardedRun works in its staging folder. It must therefore be called before the
// current directory changes.
void PinCacheDirectory() {
  char dir[512] = {};
  UVERegGetInstallDir("SystemCacheDir", dir, sizeof dir);
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(dir, error);
  if (!error) zu::SetCacheDirOverride(absolute.lexically_normal().string().c_str());
}

int CheckRelocationDatabase() {
  if (!HostChecksEnabled()) return kChecked;
  const std::string path = RelocationDatabasePath();
  std::error_code error;
  // The overload with an error code does not throw; a path that cannot be examined counts as not
  // existing.
  if (!std::filesystem::exists(path, error)) {
    std::fprintf(stderr,
                 "zel: relocation database %s does not exist (set --cache-dir to the folder "
                 "that holds ZEL, or import one with `zel relocdb import`)\n",
                 path.c_str());
    return kCheckFailed;
  }
  CzuODB database(0, path.c_str(), 0);
  if (!database.IsValid()) {
    std::fprintf(stderr, "zel: relocation database %s cannot be opened as a store\n", path.c_str());
    return kCheckFailed;
  }
  return kChecked;
}

int CheckProject(const std::string& dir) {
  if (!HostChecksEnabled()) return kChecked;
  if (CzuProject::FromDirectory(dir).IsValid()) return kChecked;
  std::fprintf(stderr, "zel: %s: no project here (no standard-basis store STD that opens)\n",
               dir.c_str());
  return kCheckFailed;
}

// Names are tried before codes, so a location whose name is all digits wins over one with that
// code. The location is written only on success. With checks off, the text serves as both name and
// code, unverified.
int ResolveLocation(const std::string& option, const std::string& text, Location& location,
                    bool need_country_data) {
  if (!HostChecksEnabled()) {
    location = {text, text};
    return kChecked;
  }
  std::vector<Location> locations;
  if (!ListLocations(locations)) {
    // CheckRelocationDatabase prints its own message when it finds the cause. The general one is
    // added only when that check passes, so the user sees one message.
    if (CheckRelocationDatabase() == kChecked) {
      std::fprintf(stderr, "zel: relocation database %s cannot be read\n",
                   RelocationDatabasePath().c_str());
    }
    return kCheckFailed;
  }
  const std::string wanted = Upper(text);
  const Location* found = nullptr;
  for (const Location& listed : locations) {
    if (Upper(listed.name) == wanted) {
      found = &listed;
      break;
    }
  }
  // Not a name: a ZEL code, written as its digits.
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
  for (const Location& listed : locations) {
    if (found || !digits) break;
    // Both sides are in CodeText form, so "0123" finds the code "123". The test at the top of the
    // loop stops it at the first match.
    if (!listed.code.empty() && listed.code == CodeText(text)) found = &listed;
  }
  const std::string database = RelocationDatabasePath();
  if (!found) {
    std::vector<std::string> names;
    for (const Location& listed : locations) names.push_back(listed.name);
    std::string message = "zel: " + (option.empty() ? "" : option + " ") + Quoted(text) +
                          ": no location of that name or ZEL code in the relocation database " +
                          database;
    const std::vector<std::string> nearest = NearestNames(text, names, kSuggestions);
    for (std::size_t i = 0; i < nearest.size(); ++i) {
      // Three names read " (did you mean A, B or C?)": the first gets the opening, the last " or
      // ", and those between a comma.
      message += (i == 0 ? " (did you mean " : i + 1 == nearest.size() ? " or " : ", ");
      message += nearest[i];
    }
    if (!nearest.empty()) message += "?)";
    std::fprintf(stderr, "%s; `zel locations` lists them all\n", message.c_str());
    return kCheckFailed;
  }
  if (need_country_data && !HasCountryData(found->code)) {
    CzuString object;
    ZEL_RelocDB_GetCountryDataName(found->code.c_str(), object);
    std::fprintf(stderr,
                 "zel: %s%s: %s (ZEL code %s) is listed in the relocation database %s but its "
                 "country data object \"%s\" is missing\n",
                 option.empty() ? "" : (option + " ").c_str(), Quoted(text).c_str(),
                 found->name.c_str(), found->code.c_str(), database.c_str(), object.Text());
    return kCheckFailed;
  }
  // A copy, because found points into the local list, which ends with this function.
  location = *found;
  return kChecked;
}

// An unreadable database leaves the list empty and is not reported; as with an unknown code, the
// result is an empty name and the code as given.
Location LocationOfCode(const std::string& code) {
  std::vector<Location> locations;
  ListLocations(locations);
  for (const Location& listed : locations) {
    if (!code.empty() && listed.code == CodeText(code)) return listed;
  }
  return {"", code};
}

// Counts the insertions, deletions and substitutions between the texts, ignoring case: "Pari" to
// "paris" is 1. A single row is enough, since row[j] holds the distance from the letters of x read
// so far to the first j of y.
std::size_t EditDistance(const std::string& a, const std::string& b) {
  const std::string x = Upper(a), y = Upper(b);
  std::vector<std::size_t> row(y.size() + 1);
  for (std::size_t j = 0; j <= y.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= x.size(); ++i) {
    // Keeps the previous row's value for j - 1, which the loop is about to overwrite and the
    // substitution case needs.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= y.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[y.size()];
}

std::vector<std::string> NearestNames(const std::string& text,
                                      const std::vector<std::string>& names, std::size_t count) {
  std::vector<std::pair<std::size_t, std::string>> scored;
  for (const std::string& name : names) {
    // The floor of 2 helps short names: five letters allow 2 edits, not 5 / 3 = 1, while twelve
    // allow 4.
    const std::size_t distance = EditDistance(text, name);
    // A slip of the keys, not another word: a third of the letters at most.
    if (distance <= std::max<std::size_t>(2, std::max(text.size(), name.size()) / 3)) {
      scored.emplace_back(distance, name);
    }
  }
  // A stable sort leaves equally distant names in the order they were passed, so the suggestions
  // do not vary between runs.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> nearest;
  for (std::size_t i = 0; i < scored.size() && i < count; ++i) nearest.push_back(scored[i].second);
  return nearest;
}

}  // namespace zel_cli
