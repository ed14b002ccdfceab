/*
 * Answers slot questions in two ways: the list2 functions scan parallel lists by index, and the
 * _zu_ld functions build a temporary object on a database file and ask it.
 */
#include "host/lookups.h"

#include "host/czu_object.h"
#include "host/czu_slot.h"
#include "host/text_buffer.h"

const char* list2_get_slot_value(const CStrList& names, const CStrList& values, const char* slot,
                                 int& position) {
  if (slot == nullptr) return "";
  const auto& all = names.items();
  // A negative position starts at 0, and one past the end finds nothing.
  for (std::size_t i = position > 0 ? static_cast<std::size_t>(position) : 0; i < all.size(); ++i) {
    if (all[i] == slot) return values.GetTextAt(i);
  }
  return "";
}

int list2_get_slot_value_n(const CStrList& names, const CStrList& values, const char* slot,
                           double& number, char* units, std::size_t unitsSize) {
  const auto& all = names.items();
  if (slot == nullptr) return 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] != slot) continue;
    auto parsed = zu::NumberFromText(values.GetTextAt(i));
    // The first slot of that name decides: when its text is no number the search ends, even if a
    // later duplicate is numeric.
    if (!parsed) return 0;
    number = parsed->number;
    if (units) CopyText(units, unitsSize, parsed->units);
    return 1;
  }
  return 0;
}

int _zu_ld_9(const char* dbPath, const char* object, const char* slot, double& number,
             const char* /*units*/) {
  CzuGenericObject target(0, dbPath, object);
  return target.GetValue(slot, number);
}

int _zu_ld_11(const char* dbPath, const char* object, const char* slot, char* text, double& number,
              const char* /*units*/, std::size_t textSize) {
  CzuGenericObject target(0, dbPath, object);
  if (!target.GetValue(slot, text, textSize)) return 0;
  // Text that is no number still counts as found.
  target.GetValue(slot, number);
  return 1;
}
