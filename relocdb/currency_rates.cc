/*
 * Reads conversion rates and levelers from country-data objects and derives the exchange rate
 * between two locations from them. The overloads without a cache build one from the database path
 * for a single call and pass on to the others.
 */
#include "relocdb/currency_rates.h"

#include <string>

#include "host/czu_object.h"
#include "host/czu_string.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "relocdb/country_data_cache.h"
#include "relocdb/relocdb.h"

namespace {

// The cache cannot be copied, so it is returned as a temporary and built directly in the caller's
// variable.
CountryDataCache DatabaseCache() {
  char dbPath[kTextSize] = {};
  ZEL_RelocDB_GetPath(dbPath);
  return CountryDataCache(dbPath);
}

}  // namespace

int ZEL_RelocDB_GetCurrencyConversionRate(const char* zelCode, const char* countryBase,
                                          double& rate) {
  CountryDataCache cache = DatabaseCache();
  return ZEL_RelocDB_GetCurrencyConversionRate(cache, zelCode, countryBase, rate);
}

int ZEL_RelocDB_GetCurrencyConversionRate(CountryDataCache& cache, const char* zelCode,
                                          const char* countryBase, double& rate) {
  const CzuGenericObject& countryData = cache.ForCode(zelCode);

  CzuString base(countryBase ? countryBase : "");
  base.MakeUpper();
  // Slot name in the relocation database.
  const std::string slot = std::string("TCard_GpCurrencyConversionRate_") + base.Text();
  countryData.GetValue(slot.c_str(), rate);  // a missing slot leaves the caller's rate
  // Only a negative rate is replaced; a stored 0 passes through, which is why the exchange rate
  // tests its divisor.
  if (rate < 0) rate = 1;
  return 1;
}

int ZEL_GetCurrencyExchangeRate(const char* fromZelCode, const char* toZelCode,
                                const char* countryBase, double& rate) {
  CountryDataCache cache = DatabaseCache();
  return ZEL_GetCurrencyExchangeRate(cache, fromZelCode, toZelCode, countryBase, rate);
}

int ZEL_GetCurrencyExchangeRate(CountryDataCache& cache, const char* fromZelCode,
                                const char* toZelCode, const char* countryBase, double& rate) {
  // A location without a rate slot keeps this 1. With from-rate 2 and to-rate 3 the result is 1.5;
  // with the from-rate missing it is 3.
  double fromRate = 1;
  double toRate = 1;
  ZEL_RelocDB_GetCurrencyConversionRate(cache, fromZelCode, countryBase, fromRate);
  ZEL_RelocDB_GetCurrencyConversionRate(cache, toZelCode, countryBase, toRate);
  if (fromRate > 0) {
    rate = toRate / fromRate;
  } else {
    rate = 1;
    m_printf("Unable to determine EL to PL Currency Exchange Rate;  Value set as 1");
  }
  return 1;
}

int ZEL_RelocDB_GetCurrencyLeveler(const CzuGenericObject* countryData, const char* countryBase,
                                   double& leveler) {
  if (!countryData) return 0;
  // Slot name in the relocation database; the country base is joined as given.
  const std::string slot = std::string("CurrencyLeveler_") + (countryBase ? countryBase : "");
  // Read into a local first, so that leveler changes only once the value has been judged.
  double found = 0;
  if (!countryData->GetValue(slot.c_str(), found)) return 0;
  if (found == 0) {
    // Every cost and rate is divided by the leveler: 0 would store infinite amounts.
    m_printf("Currency leveler %s of %s is 0;  Value set as 1", slot.c_str(),
             countryData->ObjectName());
    leveler = 1;
    return 0;
  }
  leveler = found;
  return 1;
}
