// Reading one value of a location's country data, held as the parallel
// name/value lists of its "$$$___Country Data - N" object.
#pragma once

#include "host/czu_slot.h"
#include "host/czu_string.h"
#include "host/system_constants.h"

// The value of slot, cut to fit, line feeds made blanks; one blank when it is
// missing, empty or blank.
void ReadCountryDataText(const CStrList& names, const CStrList& values, const char* slot,
                         char (&text)[kTextSize]);

// The value of slot as a slot built from its text form (a list text gives a
// list); an empty slot when the name is not there.
CzuSlot CountryDataSlot(const CStrList& names, const CStrList& values, const char* slot);
