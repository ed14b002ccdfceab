// Value helpers shared by the card relocators.
#pragma once

#include "host/czu_object.h"
#include "host/czu_slot.h"

// Stores text in target's field name: as the number it begins with, converted
// from units, when neither text nor units is a single blank; else as text.
// Returns the conversion store's result, or 1 for a text store.
int ZEL_SetValueFromText(CzuGenericObject* target, const char* name, const char* text,
                         const char* units);
// Multiplies the numbers of a list slot (or a single number, which becomes a
// one-entry list) by factor, written "%.3f". 1 for a list or number, else 0;
// "Invalid Slot." and 0 for a slot that is not valid.
int ZEL_ScaleSlotValues(CzuSlot& slot, double factor);
