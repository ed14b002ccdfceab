// The checks made before anything is handed to the system.
//
// The system takes its inputs on trust: a location it cannot find, a
// relocation database that is not there or a directory without a project make
// it go on with blanks and defaults, and a relocation then rewrites the
// project with them. The host checks first. Each check gives an Outcome whose
// message names what it is about.
//
// With the checks turned off (SetHostChecks(false)) they pass everything
// through, so that the system's own handling shows; runs stay all-or-nothing.
#pragma once

#include <string>
#include <vector>

#include "api/outcome.h"

namespace zel_api {

void SetHostChecks(bool enabled);
bool HostChecksEnabled();

// Makes cache_dir (or, when empty, the default: the environment or the sample
// data) the process's system cache directory, as an absolute path so that it
// names the same folder whatever the current directory later is.
void UseCacheDirectory(const std::string& cache_dir);
// The relocation database's path: the store "ZEL" in the system cache
// directory, absolute.
std::string RelocationDatabasePath();

// ZEL_NO_DATABASE unless the relocation database exists and opens.
Outcome CheckRelocationDatabase();
// ZEL_NO_PROJECT unless dir holds a project.
Outcome CheckProject(const std::string& dir);

// A location of the relocation database: its name as listed and its ZEL code.
struct Location {
  std::string name;
  std::string code;
};

// Resolves what the user gave for a location (option names it in the message,
// "" for none): a name as listed (letter case ignored) or a ZEL code. OK with
// location filled; ZEL_UNKNOWN_LOCATION naming the text, the database and the
// nearest listed names when nothing matches, or naming the missing country
// data object when the location is listed without one (need_country_data).
// With the checks off, location is the text as given, for name and code.
Outcome ResolveLocation(const std::string& option, const std::string& text, Location& location,
                        bool need_country_data = true);

// The location whose ZEL code is code ("" name when none is listed).
Location LocationOfCode(const std::string& code);
// Every location of the database in store order; false when it cannot be read.
bool ListLocations(std::vector<Location>& locations);

}  // namespace zel_api
