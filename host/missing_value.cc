/*
 * Tells from a field's first character whether it is missing.
 */
#include "host/missing_value.h"

#include "host/services.h"
#include "host/text_buffer.h"

bool HoldsMissingValue(const CzuGenericObject& record, const char* name) {
  char first[2] = "";  // the first character is all that decides
  return record.GetValue(name, first) && IsMissingValue(first);
}

void ReadFieldText(const CzuGenericObject& record, const char* name, char (&text)[kTextSize]) {
  // The blank goes in first, so it stands when no field is read over it.
  CopyText(text, " ");
  if (!HoldsMissingValue(record, name)) record.GetValue(name, text);
  replace_newline_withblank(text);
}
