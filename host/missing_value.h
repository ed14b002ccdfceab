// The store's missing value: a field text that begins with a line feed counts
// as no value at all (not even a number), and reads as one blank wherever a
// value is shown or compared.
#pragma once

#include "host/czu_object.h"
#include "host/system_constants.h"

// True when text is a missing value (begins with a line feed); false for
// nullptr.
inline bool IsMissingValue(const char* text) { return text != nullptr && text[0] == '\n'; }

// True when the record's field holds a missing value.
bool HoldsMissingValue(const CzuGenericObject& record, const char* name);

// The field's text form into text, cut to fit, line feeds made blanks; one
// blank when the record has no such field or it holds a missing value.
void ReadFieldText(const CzuGenericObject& record, const char* name, char (&text)[kTextSize]);
