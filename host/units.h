// Units service: conversion of values between units of one family, and wire
// sizes between the gauge (AWG) and metric (MM2WG) systems.
#pragma once

#include <cstddef>

#include "host/system_constants.h"

// Converts value from units `from` into units `to` (names compared ignoring
// case) into result. Returns 1 when both units are known and of one family
// (result set; unitsText, when given, receives `to`); 0 otherwise (result
// unchanged). A currency per physical unit ("EUR/M3" to "EUR/CY") converts the
// physical part and keeps the currency part. `system` and `mode` are accepted
// and not used.
int units_adjust(const char* from, const char* to, double value, double& result, char* unitsText,
                 const char* system, const char* mode, std::size_t unitsTextSize = kTextSize);

// Converts the wire size text `size` from system `from` to system `to` ("AWG",
// "MM2WG") into result[resultSize]: the nearest standard size of the other
// system with at least the same cross-section. A size that is not in the
// series is copied unchanged and 0 is returned; 1 otherwise.
int units_factor_ver2_lookup_WireSizes(const char* from, const char* to, const char* size,
                                       char* result, std::size_t resultSize = kTextSize);

namespace zu {
// True when both units are known and of one family.
bool UnitsConvertible(const char* from, const char* to);
}  // namespace zu
