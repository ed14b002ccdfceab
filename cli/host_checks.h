// The checks the tool makes before it hands anything to the library.
//
// The library takes its inputs on trust: a location it cannot find, a
// relocation database that is not there or a directory without a project make
// it go on with blanks and defaults, and a relocation then rewrites the
// project with them. The tool, which plays the host, checks first. Every check
// prints one message on standard error that starts with "zel: " and names what
// it is about, and answers with the exit status the command returns.
//
// With the global --no-checks these checks pass everything through (the
// command then sees what the library makes of it); runs stay all-or-nothing.
#pragma once

#include <string>
#include <vector>

namespace zel_cli {

// Exit status of a check that passed.
inline constexpr int kChecked = 0;

void SetHostChecks(bool enabled);
bool HostChecksEnabled();

// The relocation database's path: the store "ZEL" in the system cache
// directory, made absolute so that it stays right when a run changes the
// current directory.
std::string RelocationDatabasePath();
// Fixes the system cache directory as an absolute path for the rest of the
// process (the tool's --cache-dir, the environment or the sample data).
void PinCacheDirectory();

// kChecked when the relocation database exists and opens; else 2 with
// "zel: relocation database PATH ...".
int CheckRelocationDatabase();
// kChecked when dir holds a project; else 2 with "zel: DIR: no project here ...".
int CheckProject(const std::string& dir);

// A location of the relocation database: its name as listed and its ZEL code.
struct Location {
  std::string name;
  std::string code;
};

// Resolves what the user gave for a location option: a name as `zel locations`
// lists it (letter case ignored) or a ZEL code. kChecked with location filled;
// 2 with a message naming option, the text, the database and the nearest
// listed names when nothing matches, or naming the missing country data
// object when the location is listed without one.
// need_country_data false: a listed location is enough.
int ResolveLocation(const std::string& option, const std::string& text, Location& location,
                    bool need_country_data = true);

// The location whose ZEL code is code ("" name when none is listed).
Location LocationOfCode(const std::string& code);

// The listed names nearest to text by edit distance (letter case ignored), at
// most count of them, nearest first; none that differ in more than a third of
// the letters (or two, for short words).
std::vector<std::string> NearestNames(const std::string& text,
                                      const std::vector<std::string>& names, std::size_t count);

// Edit distance between two texts, letter case ignored.
std::size_t EditDistance(const std::string& a, const std::string& b);

}  // namespace zel_cli
