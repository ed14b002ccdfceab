// Currency conversion rates and levelers of the relocation database.
#pragma once

class CountryDataCache;
class CzuGenericObject;

// Reads "TCard_GpCurrencyConversionRate_" + country base (upper case) of the
// country data of zelCode into rate; a missing slot leaves rate as it was, a
// negative rate becomes 1. Returns 1.
int ZEL_RelocDB_GetCurrencyConversionRate(const char* zelCode, const char* countryBase,
                                          double& rate);
// rate = to-rate / from-rate (each default 1); 1 with a message when the
// from-rate is not positive. Returns 1.
int ZEL_GetCurrencyExchangeRate(const char* fromZelCode, const char* toZelCode,
                                const char* countryBase, double& rate);
// The same two, reading the country data through cache.
int ZEL_RelocDB_GetCurrencyConversionRate(CountryDataCache& cache, const char* zelCode,
                                          const char* countryBase, double& rate);
int ZEL_GetCurrencyExchangeRate(CountryDataCache& cache, const char* fromZelCode,
                                const char* toZelCode, const char* countryBase, double& rate);
// Reads "CurrencyLeveler_" + country base (as given) of countryData into
// leveler. Returns 1 when a nonzero leveler was read. A missing slot (or no
// object) leaves leveler as it was and returns 0; a leveler of 0 sets leveler to
// 1, shows "Currency leveler <slot> of <object> is 0;  Value set as 1" and
// returns 0. Any other value, whatever its sign, is taken.
int ZEL_RelocDB_GetCurrencyLeveler(const CzuGenericObject* countryData, const char* countryBase,
                                   double& leveler);
