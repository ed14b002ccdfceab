/*
 * Answers whether the relocation database, a project folder or a location can be used, and turns
 * each failure into an Outcome with a code and a message for the user. One process-wide flag, on
 * at the start, governs the two Check functions and ResolveLocation; with it off they succeed
 * without looking at the disk. Location lookups build the database path, load the whole list of
 * names and codes from the store, and search that list in memory. Nothing is cached here: path and
 * list are made again for each call, so a folder chosen through UseCacheDirectory has to be set
 * before the lookups meant to use it.
 */
#include "api/host_checks.h"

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
#include "host/nearest_names.h"
#include "host/path_text.h"
#include "host/services.h"
#include "host/store_file.h"
#include "host/system_constants.h"
#include "relocdb/relocdb.h"

namespace zel_api {
namespace {

constexpr std::size_t kSuggestions = 3;

// The static lives inside the function, so it is initialised on first use; the setter and the
// getter share it through the returned reference.
bool& ChecksFlag() {
  static bool enabled = true;
  return enabled;
}

std::string Upper(std::string text) {
  // The cast to unsigned char matters: toupper is undefined for negative char values other than
  // EOF.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The stored code number as the decimal text the library makes of it.
std::string CodeText(const std::string& stored) {
  char* end = nullptr;
  const double number = std::strtod(stored.c_str(), &end);
  // Text that does not start with a number, or whose value would not fit an int, comes back
  // unchanged, since casting such a double is undefined. Otherwise the fraction and leading zeros
  // go: "49.0" gives "49" and "007" gives "7", while "2147483648" stays as it is.
  if (end == stored.c_str() || !std::isfinite(number) || std::fabs(number) >= 2147483648.0) {
    return stored;
  }
  return std::to_string(static_cast<int>(number));
}

}  // namespace

// Appends to locations without clearing it. False means the store was not valid; true can still
// come with an empty list.
bool ListLocations(std::vector<Location>& locations) {
  CzuODB database(0, RelocationDatabasePath().c_str(), 0);
  if (!database.IsValid()) return false;
  CStrList names, codes;
  database.Open(0);
  database.LoadAllSlots(kLocationSymbolsObject, names, codes);
  database.Close(0);
  for (std::size_t i = 0; i < names.items().size(); ++i) {
    // The two lists run in parallel by index; a name beyond the end of codes gets an empty code,
    // which the code searches below never match.
    const std::string code = i < codes.items().size() ? CodeText(codes.items()[i]) : "";
    locations.push_back({names.items()[i], code});
  }
  return true;
}

namespace {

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
  char path[kTextSize] = {};
  ZEL_RelocDB_GetPath(path);
  std::error_code error;
  // A relative path is resolved against the current directory and its "." and ".." parts are
  // folded as text, so "/a/b/../c" becomes "/a/c". If that fails, the path is returned as the
  // library gave it.
  const std::filesystem::path absolute = std::filesystem::absolute(zu::PathOf(path), error);
  return error ? std::string(path) : zu::TextOf(absolute.lexically_normal());
}

void UseCacheDirectory(const std::string& cache_dir) {
  zu::SetCacheDirOverride(cache_dir.c_str());
  // Only a chosen folder is pinned: the default (the user's own copy, else the
  // shipped data) is decided afresh on every read, so that a copy an edit makes
  // is read from then on, and is absolute already.
  if (!zu::CacheDirIsGiven()) return;
  // The folder is read back and set again in absolute form, so that a later change of the working
  // directory does not move it. On an error the override stays as first given.
  char dir[kTextSize] = {};
  UVERegGetInstallDir("SystemCacheDir", dir, sizeof dir);
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(zu::PathOf(dir), error);
  if (!error) zu::SetCacheDirOverride(zu::TextOf(absolute.lexically_normal()).c_str());
}

Outcome CheckRelocationDatabase() {
  if (!HostChecksEnabled()) return Outcome::Ok();
  const std::string path = RelocationDatabasePath();
  std::error_code error;
  const bool exists = std::filesystem::exists(zu::PathOf(path), error);
  // A missing file is not an error to exists(), so this branch means the path could not be
  // examined, for instance for lack of permission.
  if (error) {
    return Outcome::Fail(ZEL_NO_DATABASE, "relocation database " + path + " cannot be read (" +
                                              error.message() + ")");
  }
  if (!exists) {
    return Outcome::Fail(ZEL_NO_DATABASE,
                         "relocation database " + path +
                             " does not exist (set --cache-dir to the folder that holds ZEL, or "
                             "import one with `zel relocdb import`)");
  }
  CzuODB database(0, path.c_str(), 0);
  if (!database.IsValid()) {
    return Outcome::Fail(ZEL_NO_DATABASE,
                         "relocation database " + path + " cannot be opened as a store");
  }
  return Outcome::Ok();
}

Outcome CheckProject(const std::string& dir) {
  if (!HostChecksEnabled()) return Outcome::Ok();
  if (CzuProject::FromDirectory(dir).IsValid()) return Outcome::Ok();
  // A project that is there but cannot be used now says why, never "no project".
  const std::string why = zu::ProjectOpenProblem(dir) + "; nothing was changed";
  switch (zu::ProjectOpenProblemKind(dir)) {
    case zu::OpenProblem::kBusy:
      return Outcome::Fail(ZEL_BUSY, why);
    case zu::OpenProblem::kDamaged:
    case zu::OpenProblem::kWrongType:
      return Outcome::Fail(ZEL_DAMAGED, why);
    case zu::OpenProblem::kFailed:
      return Outcome::Fail(ZEL_WRITE_ERROR, why);
    default:
      return Outcome::Fail(ZEL_NO_PROJECT,
                           dir + ": no project here (no standard-basis store STD that opens)");
  }
}

// Names are tried first, ignoring case, then codes. The location is written only on success;
// option merely prefixes the messages and may be empty.
Outcome ResolveLocation(const std::string& option, const std::string& text, Location& location,
                        bool need_country_data) {
  if (!HostChecksEnabled()) {
    // Without checks the text stands for both name and code, and need_country_data has no effect.
    location = {text, text};
    return Outcome::Ok();
  }
  std::vector<Location> locations;
  if (!ListLocations(locations)) {
    // The database check is run for its more exact reason; when it finds nothing wrong, a general
    // failure replaces its Ok, so an unread list is never reported as success.
    Outcome database = CheckRelocationDatabase();
    if (database.ok()) {
      database = Outcome::Fail(
          ZEL_NO_DATABASE, "relocation database " + RelocationDatabasePath() + " cannot be read");
    }
    return database;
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
    // A name match wins even when the text is all digits. Both sides are compared in CodeText
    // form, so "007" finds the code "7".
    if (found || !digits) break;
    if (!listed.code.empty() && listed.code == CodeText(text)) found = &listed;
  }
  const std::string database = RelocationDatabasePath();
  if (!found) {
    std::vector<std::string> names;
    for (const Location& listed : locations) names.push_back(listed.name);
    std::string message = (option.empty() ? "" : option + " ") + Quoted(text) +
                          ": no location of that name or ZEL code in the relocation database " +
                          database;
    const std::vector<std::string> nearest = zu::NearestNames(text, names, kSuggestions);
    for (std::size_t i = 0; i < nearest.size(); ++i) {
      // Three names a, b, c read " (did you mean a, b or c?)"; the test for the first comes before
      // the test for the last, so a single name gets no "or".
      message += (i == 0 ? " (did you mean " : i + 1 == nearest.size() ? " or " : ", ");
      message += nearest[i];
    }
    if (!nearest.empty()) message += "?)";
    return Outcome::Fail(ZEL_UNKNOWN_LOCATION, message + "; `zel locations` lists them all");
  }
  if (need_country_data && !HasCountryData(found->code)) {
    CzuString object;
    ZEL_RelocDB_GetCountryDataName(found->code.c_str(), object);
    return Outcome::Fail(ZEL_UNKNOWN_LOCATION,
                         (option.empty() ? "" : option + " ") + Quoted(text) + ": " + found->name +
                             " (ZEL code " + found->code +
                             ") is listed in the relocation database " + database +
                             " but its country data object \"" + object.Text() + "\" is missing");
  }
  location = *found;
  return Outcome::Ok();
}

// Does not consult the checks flag. An unreadable database just leaves the list empty, and a code
// that is not found comes back as given with an empty name.
Location LocationOfCode(const std::string& code) {
  std::vector<Location> locations;
  ListLocations(locations);
  for (const Location& listed : locations) {
    if (!code.empty() && listed.code == CodeText(code)) return listed;
  }
  return {"", code};
}

}  // namespace zel_api
