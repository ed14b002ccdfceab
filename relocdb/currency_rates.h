// Currency conversion rates of the relocation database.
#pragma once

// Reads "TCard_GpCurrencyConversionRate_" + country base (upper case) of the
// country data of zelCode into rate; a missing slot leaves rate as it was, a
// negative rate becomes 1. Returns 1.
int ZEL_RelocDB_GetCurrencyConversionRate(const char* zelCode, const char* countryBase,
                                          double& rate);
// rate = to-rate / from-rate (each default 1); 1 with a message when the
// from-rate is not positive. Returns 1.
int ZEL_GetCurrencyExchangeRate(const char* fromZelCode, const char* toZelCode,
                                const char* countryBase, double& rate);
