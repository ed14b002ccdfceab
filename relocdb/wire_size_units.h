// Wire-size units after relocation, and whether the card's wire sizes are to be
// converted. Shared by the relocation object's initialisation and the units
// (M1) card relocator, so both decide alike.
#pragma once

struct WireSizeUnitsDecision {
  const char* units;  // "A" (gauge), "M" (metric), or the present units kept
  int convert;        // nUnitWireSize: nonzero when the sizes are to be converted
};

// True when the integer value of zelCode (leading digits; 0 when none) is a
// wire-gauge location: 24 to 29, 44, or 53 to 89.
bool IsWireGaugeLocation(const char* zelCode);

// presentUnits is the card's "UmWireSizeInputUnits" (blank, "A" or "M", any
// case). Sizes already metric at a metric location are left alone ("M", no
// conversion): converting them as gauge sizes would corrupt the card. Units that
// are neither blank, "A" nor "M" are not understood: they are kept as they are
// and nothing is converted.
WireSizeUnitsDecision DecideWireSizeUnits(const char* presentUnits, const char* countryBase,
                                          const char* plantLocSymbol);
