/*
 * Turns card fields, country-data values and slots into report-ready text: each reader fills the
 * caller's buffer, then replaces the line breaks in place.
 */
#include "cards/design_card_values.h"

#include "host/lookups.h"
#include "host/services.h"
#include "host/text_buffer.h"
#include "report/report.h"

void ReportCardColumnHeadings(FILE* report) {
  ReportFormat(report, "\nZEQ#|%-40.40s | %21.21s | %21.21s", " ", "Before", "After Relocation");
}

// The blank is stored before the lookup, whose outcome is not checked, so it remains when the
// record supplies nothing.
void ReadCardText(const CzuGenericObject& record, const char* name, char (&text)[kCardTextSize]) {
  CopyText(text, " ");
  record.GetValue(name, text);
  replace_newline_withblank(text);
}

void ReadCountryDataText(const CStrList& names, const CStrList& values, const char* slot,
                         char (&text)[kCardTextSize]) {
  int position = 0;
  const char* found = list2_get_slot_value(names, values, slot, position);
  // Null is tested first, so no CzuString is built from it.
  if (found == nullptr || CzuString(found).IsBlank()) {
    CopyText(text, " ");
    return;
  }
  CopyText(text, found);
  replace_newline_withblank(text);
}

void ReadSlotText(const CzuSlot& slot, char (&text)[kCardTextSize]) {
  slot.GetValue(text);
  replace_newline_withblank(text);
}
