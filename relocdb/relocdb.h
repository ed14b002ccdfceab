// The relocation database: its path, object names and the lookups that need no
// relocation object.
//
// The database is the object database "ZEL" in the installation's system cache
// directory. Location names, ZEL codes and country bases are compared without
// regard to letter case. Output texts are buffers of at least 512 bytes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/czu_project.h"
#include "host/czu_string.h"
#include "host/zel_export.h"

inline constexpr const char* kLocationSymbolsObject = "###___Location Symbols";
inline constexpr const char* kCountryDataPrefix = "$$$___Country Data - ";

// Writes the database path (cache directory, "/", "ZEL") into path[512]; returns 1.
int ZEL_RelocDB_GetPath(char* path);
// name = "$$$___Country Data - " + the code in upper case; returns 1.
int ZEL_RelocDB_GetCountryDataName(const char* zelCode, CzuString& name);

// Every location name in store order with its ZEL code, as
// ZEL_Get_DisplayListPlantLocation and ZEL_RelocDB_GetCountrySymbol give them
// ("" for a name without a code), the location symbols read once. 1, or 0 when
// the database cannot be opened (list unchanged).
int ZEL_RelocDB_GetLocationCodes(std::vector<std::pair<std::string, std::string>>& locations);

extern "C" {
// The location's ZEL code as a new[] 512-byte text that the caller delete[]s
// (empty when the name is not listed); nullptr when the database cannot be opened.
ZEL_EXPORT char* ZEL_RelocDB_GetCountrySymbol(const char* locationName);
// Appends every location name in store order; 1, or 0 when the database cannot
// be opened (list unchanged).
ZEL_EXPORT int ZEL_Get_DisplayListPlantLocation(CStrList& locations);
// Currency name and symbol of a location, for the host's current project.
ZEL_EXPORT int ZEL_GetCurrencyInfo(const char* locationName, char* currencyName,
                                   char* currencySymbol);
ZEL_EXPORT int ZEL_GetCurrencyInfo_2(CzuProject* project, const char* locationName,
                                     char* currencyName, char* currencySymbol);
// Translates a standard voltage between 50 Hz and 60 Hz systems; returns 1.
ZEL_EXPORT int ZEL_GetStdVoltage(CzuString frequencyFrom, double voltage, CzuString frequencyTo,
                                 double& result, const char* units, CStrList userVoltages);
}

// Reads "Country Base" and "Country Symbol" of the standard-basis record 2326.
// 1 when the country base was read; 0 leaves both outputs as they were.
int ZEL_DetCountryAndBaseCodes_fromSTD(const char* storeName, CzuProject* project,
                                       char* countrySymbol, char* countryBase);
// Relocation type code: 1, 2, 3, 4, 11, or 0 (not handled; message).
int GetRelocationType(const char* presentSymbol, const char* presentBase, const char* newSymbol,
                      const char* newBase);
