/*
 * Holds one value tagged with its kind and hands it out as text, number or list. FromText chooses
 * the kind from the form of the text, whereas each SetValue fixes it by argument type. The text
 * getters write their output for any kind; the number and list getters check the kind first.
 */
#include "host/czu_slot.h"

#include "host/text_buffer.h"

CzuSlot::CzuSlot(const char* name, int /*type*/) : name_(name ? name : "") {}

CzuSlot CzuSlot::FromText(const char* text) {
  CzuSlot slot;
  if (text == nullptr || *text == '\0') return slot;
  // The list form is tried first, so a text that both parsers accept becomes a list.
  if (auto list = zu::ListFromText(text)) {
    slot.value_ = zu::Value::List(std::move(*list));
  } else if (auto number = zu::NumberFromText(text)) {
    slot.value_ = std::move(*number);
  } else {
    slot.value_ = zu::Value::Text(text);
  }
  return slot;
}

int CzuSlot::GetValue(char* text, std::size_t size) const {
  CopyText(text, size, zu::ValueToText(value_));
  return IsValid();
}

int CzuSlot::GetValue(CzuString& text) const {
  text = zu::ValueToText(value_).c_str();
  return IsValid();
}

int CzuSlot::GetValue(double& number, char* units, std::size_t unitsSize) const {
  zu::Value numeric;
  if (value_.kind == zu::ValueKind::kNumber) {
    numeric = value_;
  } else if (value_.kind == zu::ValueKind::kText) {
    auto parsed = zu::NumberFromText(value_.text);
    if (!parsed) return 0;
    numeric = std::move(*parsed);
  } else {
    return 0;
  }
  // Nothing is written before this point, so a text that fails to parse leaves number and units
  // alone.
  number = numeric.number;
  if (units) CopyText(units, unitsSize, numeric.units);
  return 1;
}

int CzuSlot::SetValue(double number, const char* units) {
  value_ = zu::Value::Number(number, units ? units : "");
  return 1;
}

int CzuSlot::SetValue(const CStrList& list) {
  value_ = zu::Value::List(list.items());
  return 1;
}

// Stores the text unparsed; null becomes an empty text, not an empty slot.
int CzuSlot::SetValue(const char* text) {
  value_ = zu::Value::Text(text ? text : "");
  return 1;
}

CStrList CzuSlot::List() const {
  return value_.kind == zu::ValueKind::kList ? CStrList(value_.list) : CStrList();
}

int CzuSlot::List(CStrList& list) const {
  if (value_.kind != zu::ValueKind::kList) return 0;
  list = CStrList(value_.list);
  return 1;
}

int CzuSlot::GetListValuesIntoArray(char (*rows)[kSlotRowWidth], int maxRows) const {
  if (value_.kind != zu::ValueKind::kList || rows == nullptr) return 0;
  // A negative maxRows becomes 0 here, as the cast would turn it into a huge limit. With three
  // elements and maxRows 2, rows 0 and 1 are filled and the result is still 1.
  const std::size_t limit = maxRows > 0 ? static_cast<std::size_t>(maxRows) : 0;
  for (std::size_t i = 0; i < value_.list.size() && i < limit; ++i) {
    CopyText(rows[i], kSlotRowWidth, value_.list[i]);
  }
  return 1;
}
