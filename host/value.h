// Values held by fields of records, items, areas and objects, and by slots of
// an object database.
//
// A value is absent, a text, a number with optional units, or a list of texts.
// Every value has a text form (ValueToText); a list's text form builds back into
// the same list (ListFromText), elements with blanks, quotes and 8-bit bytes
// included.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zu {

enum class ValueKind { kNone = 0, kText = 1, kNumber = 2, kList = 3 };

struct Value {
  ValueKind kind = ValueKind::kNone;
  std::string text;               // kText
  double number = 0;              // kNumber
  std::string units;              // kNumber; empty: no units
  std::vector<std::string> list;  // kList

  static Value Text(std::string text);
  static Value Number(double number, std::string units = {});
  static Value List(std::vector<std::string> items);

  bool operator==(const Value&) const = default;
};

// Shortest decimal text that reads back as the same double ("12.5", "0.415", "1e+20").
std::string NumberToText(double number);

// The text form of a value: a text as it is; a number as NumberToText, followed
// by a blank and the units when it has units; a list as ListToText; an absent
// value as the empty text.
std::string ValueToText(const Value& value);

// List text form: "(" then each element in double quotes, separated by one blank,
// then ")". Inside the quotes a double quote and a backslash are escaped with a
// backslash; every other byte stands for itself. An empty list is "()".
std::string ListToText(const std::vector<std::string>& items);

// Parses a list text form (blanks allowed around the parentheses and between
// elements). Returns nothing when the text is not a list text form.
std::optional<std::vector<std::string>> ListFromText(std::string_view text);

// Parses a number text form: a decimal number, optionally followed by blanks and
// a units word. Returns nothing when the text is not a number text form.
std::optional<Value> NumberFromText(std::string_view text);

}  // namespace zu
