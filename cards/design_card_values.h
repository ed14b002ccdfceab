// Reading helpers shared by the design-specification card relocators (M1,
// GEQUIP, GCIVIL, GSTEEL, GELEC, GINSTR, AREA, PD, PS, X1ESCN).
//
// Every text lands in a 512-byte buffer, cut to fit, with its line feeds
// replaced by blanks, so it can be shown in the report and stored as it is.
#pragma once

#include <cstdio>

#include "host/czu_object.h"
#include "host/czu_slot.h"
#include "host/czu_string.h"

inline constexpr int kCardTextSize = 512;

// Writes the report's column heading row ("ZEQ#", "Before", "After Relocation").
void ReportCardColumnHeadings(FILE* report);

// The field's text form into text; one blank when the record has no such field.
void ReadCardText(const CzuGenericObject& record, const char* name, char (&text)[kCardTextSize]);

// The country-data value of slot in the parallel name/value lists; one blank
// when it is missing, empty or blank.
void ReadCountryDataText(const CStrList& names, const CStrList& values, const char* slot,
                         char (&text)[kCardTextSize]);

// The slot's text form into text; the empty text when the slot holds nothing.
void ReadSlotText(const CzuSlot& slot, char (&text)[kCardTextSize]);
