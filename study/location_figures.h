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
#include <optional>
#include <string>

class CountryDataCache;

namespace zel_study {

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

}  // namespace zel_study
