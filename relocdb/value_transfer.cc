// Value helpers shared by the card relocators.
#include "relocdb/value_transfer.h"

#include <cstdlib>
#include <string>

#include "host/czu_string.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"

namespace {

// Scaled list entries are written with three decimals: the precision in which
// the relocation report and the cards carry scaled values.
std::string ScaledText(double value, double factor) {
  char text[kTextSize];
  FormatText(text, sizeof text, "%.3f", value * factor);
  return text;
}

}  // namespace

int ZEL_SetValueFromText(CzuGenericObject* target, const char* name, const char* text,
                         const char* units) {
  if (target == nullptr || name == nullptr) return 0;
  const char* value = text ? text : "";
  const char* unitsText = units ? units : "";
  if (!EqualsNoCase(value, " ") && !EqualsNoCase(unitsText, " ")) {
    // The number the text begins with; a text that does not begin with one is 0.
    return target->SetValueWithConversion(name, std::strtod(value, nullptr), unitsText);
  }
  target->SetValue(name, value, 0);
  return 1;
}

int ZEL_ScaleSlotValues(CzuSlot& slot, double factor) {
  if (!slot.IsValid()) {
    m_printf("Invalid Slot.");
    return 0;
  }
  if (slot.IsList()) {
    CStrList entries = slot.List();
    for (int i = 0; i < entries.GetLength(); ++i) {
      const CzuString entry(entries.GetTextAt(i));
      if (entry.IsNumeric()) {
        entries.SetAt(i, ScaledText(std::strtod(entry.Text(), nullptr), factor).c_str());
      }
    }
    slot.Clear();
    slot.SetValue(entries);
    return 1;
  }
  if (slot.IsNumber()) {
    double number = 0;
    slot.GetValue(number);
    slot.Clear();
    slot.SetValue(CStrList({ScaledText(number, factor)}));
    return 1;
  }
  return 0;
}
