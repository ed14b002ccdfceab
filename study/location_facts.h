// What `zel locations --long` shows of each location: its ZEL code and what
// its country data says of the place (country, currency, mains frequency,
// wire-size system, country base), as a table, CSV or JSON.
#pragma once

#include <string>
#include <vector>

namespace zel_study {

struct LocationFacts {
  std::string name, code;
  // All empty for a location without country data (the retain entry).
  std::string country;  // "CountryName", else the location's name
  std::string currency_symbol, currency_name;
  std::string frequency;     // mains frequency in Hz, its leading integer ("50")
  std::string country_base;  // the base whose currency is the location's own (rate 1)
  std::string wire_sizes;    // "AWG" or "mm2", from the ZEL code as the units card decides
  // The newest recorded setting of one of its rates (relocdb history): the
  // date (YYYY-MM-DD) and the source set-rates was given; "" when none.
  std::string rate_set, rate_source;
};

struct ListedName {
  std::string name, code;
};

// The facts of every location of listed, read from the relocation database at
// database_path (the country data through study/location_figures.h).
std::vector<LocationFacts> ReadLocationFacts(const std::string& database_path,
                                             const std::vector<ListedName>& listed);

// The facts in format "table" (aligned columns under a heading), "csv" (a
// header row, cells through zu::CsvCell) or "json" (an array of objects, a
// frequency as a number or null). The columns "rate set" and "rate source"
// are added when a location has a recorded rate date: a database whose
// history records no rate lists as before.
std::string FormatLocationFacts(const std::vector<LocationFacts>& facts, const std::string& format);

}  // namespace zel_study
