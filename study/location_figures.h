// One location's country data as the siting study and the project factor use
// it: every figure both need, read from the location's country-data object in
// one pass and kept for the life of the reader, so that a study over many
// locations reads each location (the present one included) once.
//
// Amounts are in the location's own currency; rate converts them to the
// country base currency (amount / leveler / rate). An empty member was
// missing from the database or unusable (not a number, not above 0).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

class CountryDataCache;
class CzuProject;

namespace zel_study {

// A number text with nothing but blanks after it; empty for anything else.
std::optional<double> ParseNumber(const std::string& text);

// text without the white space around it.
std::string Trimmed(const char* text);

// The leading whole number of a stored supply frequency, as the electrical
// relocator reads it ("50" of "50 Hz"); "" when the text does not begin with one.
std::string LeadingHertz(const std::string& stored);

// Where a project lies, as the evaluation itself determines it from the
// standard basis: a basis without "Country Symbol" lies at its country base.
struct ProjectPlace {
  std::string present_code;  // ZEL code of the present plant location
  std::string country_base;  // upper case
  // false when the standard basis gives no "Country Base"
  bool known() const { return !present_code.empty() && !country_base.empty(); }
};
// REQUIRES: project is the host's current project.
ProjectPlace ReadProjectPlace(CzuProject& project);

struct LocationFigures {
  bool found = false;                      // the database holds country data for the code
  std::string currency;                    // currency symbol in the country base; "" when missing
  std::string frequency;                   // supply frequency in whole Hz; "" when missing
  std::optional<double> rate;              // local units per base-currency unit
  double leveler = 1;                      // stored amount / leveler = local amount
  std::optional<double> productivity;      // percent of the base location
  std::optional<double> craft_wage;        // mean of the positive craft wage rates
  std::optional<double> engineering_wage;  // mean of the positive engineering rates
  std::optional<double> concrete, rebar;   // bulk prices in the reader's units
  std::optional<double> equipment_index;   // the "Equipment" construction index

  // An amount of this location in the base currency; empty without a rate.
  std::optional<double> InBase(const std::optional<double>& amount) const;
};

class LocationFiguresReader {
 public:
  // Reads through cache, for country base base (upper case) and bulk-price
  // units units.
  LocationFiguresReader(CountryDataCache& cache, std::string base, std::string units);
  LocationFiguresReader(const LocationFiguresReader&) = delete;
  LocationFiguresReader& operator=(const LocationFiguresReader&) = delete;

  const std::string& base() const { return base_; }
  const std::string& units() const { return units_; }
  // The figures of the location with ZEL code code (case ignored).
  const LocationFigures& ForCode(const std::string& code);

 private:
  LocationFigures Read(const std::string& code);

  CountryDataCache& cache_;
  std::string base_, units_;
  std::map<std::string, LocationFigures> read_;
};

// The relocation database's country data opened for one study: the cache
// every evaluation of the study reads through, and the figures read from it
// for country base base and bulk-price units units.
class StudyCountryData {
 public:
  StudyCountryData(std::string base, std::string units);
  StudyCountryData(const StudyCountryData&) = delete;
  StudyCountryData& operator=(const StudyCountryData&) = delete;

  CountryDataCache& cache() { return *cache_; }
  LocationFiguresReader& figures() { return figures_; }

 private:
  std::unique_ptr<CountryDataCache> cache_;
  LocationFiguresReader figures_;
};

// What a location's country data says of the place itself, whatever the
// country base; every member "" (and found false) without country data.
struct PlaceFacts {
  bool found = false;
  std::string country;  // "CountryName"; "" when missing
  std::string currency_symbol, currency_name;
  std::string frequency;     // LeadingHertz of the stored frequency
  std::string country_base;  // the base whose currency is the location's own (rate 1)
};
// The facts of the location with ZEL code code, read through cache.
PlaceFacts ReadPlaceFacts(CountryDataCache& cache, const std::string& code);

}  // namespace zel_study
