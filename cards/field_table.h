// What every value a card relocator or a scaler writes is, in the estimator's
// words: one row per (card, field) with a plain label and a kind. The card is
// named as the report and the changes file name it ("GCIVIL Card", "Standard
// basis"); the field as the project stores it. The kind decides whether a
// before/after pair can be compared as a relative change:
//   money       an amount in the project's currency (or the currency its units name)
//   money rate  money per unit (per CY, per hour, per I/O): converted, compared, never summed
//   quantity    a number with units (or none): compared only in the same units
//   percent     a percentage, compared as a quantity in %
//   wire size   a conductor size designation: gauge numbers fall as wires grow,
//               and gauge and mm² are different scales, so never compared
//   code, text, date: shown before -> after, never compared
#pragma once

#include <span>
#include <string_view>

enum class FieldKind { kMoney, kMoneyRate, kQuantity, kPercent, kWireSize, kCode, kText, kDate };

struct FieldInfo {
  const char* card;
  const char* field;
  const char* label;
  FieldKind kind;
};

// Every row of the table, grouped by card.
std::span<const FieldInfo> FieldTable();

// The row of field on card; a leading "[n] " (the n-th field of that name in
// an entry) is not part of the name. nullptr when the table has none.
const FieldInfo* FindField(std::string_view card, std::string_view field);

// "money", "money rate", "quantity", "percent", "wire size", "code", "text", "date".
const char* FieldKindName(FieldKind kind);

// True for the kinds whose before and after can be compared as numbers.
bool IsComparableKind(FieldKind kind);

// True for money and money rates: values that carry a currency.
bool IsMoneyKind(FieldKind kind);
