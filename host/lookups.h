// Lookups in parallel name/value lists and direct reads from a database file.
#pragma once

#include <cstddef>

#include "host/czu_string.h"
#include "host/system_constants.h"

// The value text of the first slot named slot at or after index position in the
// parallel lists names/values; the empty text when there is none. The text is
// owned by values. position is left as it is.
const char* list2_get_slot_value(const CStrList& names, const CStrList& values, const char* slot,
                                 int& position);

// 1, with number and units (a units text of unitsSize bytes; the empty text for
// none) filled, when the slot exists and its value is a number text form; 0 and
// outputs unchanged otherwise.
int list2_get_slot_value_n(const CStrList& names, const CStrList& values, const char* slot,
                           double& number, char* units, std::size_t unitsSize = 256);

// The number in slot of object in the database file dbPath. 1 when found and
// numeric; 0 and number unchanged otherwise. units is accepted and not used.
int _zu_ld_9(const char* dbPath, const char* object, const char* slot, double& number,
             const char* units);

// The text form of slot of object in dbPath into text[textSize] (kTextSize by the
// system's buffers), and its number into number when numeric. 1 when found; 0 and
// outputs unchanged otherwise.
int _zu_ld_11(const char* dbPath, const char* object, const char* slot, char* text, double& number,
              const char* units, std::size_t textSize = kTextSize);
