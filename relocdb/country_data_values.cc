/*
 * Picks one value out of a location's parallel name and value lists, as bounded text or as a slot,
 * searching from position 0.
 */
#include "relocdb/country_data_values.h"

#include "host/lookups.h"
#include "host/services.h"
#include "host/text_buffer.h"

void ReadCountryDataText(const CStrList& names, const CStrList& values, const char* slot,
                         char (&text)[kTextSize]) {
  int position = 0;
  const char* found = list2_get_slot_value(names, values, slot, position);
  if (found == nullptr || CzuString(found).IsBlank()) {
    CopyText(text, " ");
    return;
  }
  CopyText(text, found);
  // Works on the cut copy, so the caller's list is unchanged.
  replace_newline_withblank(text);
}

CzuSlot CountryDataSlot(const CStrList& names, const CStrList& values, const char* slot) {
  int position = 0;
  return CzuSlot::FromText(list2_get_slot_value(names, values, slot, position));
}
