/*
 * Builds values and turns them into text and back. ValueToText picks the form by kind and hands
 * numbers and lists to their own writers. The text carries no kind, so a caller reading it back
 * chooses ListFromText or NumberFromText, and both refuse the whole text rather than return a part
 * of it.
 */
#include "host/value.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zu {

// The factories set only the fields of their own kind; the rest keep their defaults, which matters
// because the defaulted == compares every field.
Value Value::Text(std::string text) {
  Value v;
  v.kind = ValueKind::kText;
  v.text = std::move(text);
  return v;
}

Value Value::Number(double number, std::string units) {
  Value v;
  v.kind = ValueKind::kNumber;
  v.number = number;
  v.units = std::move(units);
  return v;
}

Value Value::List(std::vector<std::string> items) {
  Value v;
  v.kind = ValueKind::kList;
  v.list = std::move(items);
  return v;
}

std::string NumberToText(double number) {
  if (std::isnan(number)) return "nan";
  if (std::isinf(number)) return number < 0 ? "-inf" : "inf";
  std::array<char, 64> buffer{};
  // Without a precision argument to_chars gives the shortest form that reads back exactly,
  // independent of the locale.
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
  if (error != std::errc()) return "0";
  return std::string(buffer.data(), end);
}

std::string ValueToText(const Value& value) {
  switch (value.kind) {
    case ValueKind::kText:
      return value.text;
    case ValueKind::kNumber:
      return value.units.empty() ? NumberToText(value.number)
                                 : NumberToText(value.number) + " " + value.units;
    case ValueKind::kList:
      return ListToText(value.list);
    case ValueKind::kNone:
      break;
  }
  return {};
}

std::string ListToText(const std::vector<std::string>& items) {
  std::string text = "(";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) text += ' ';
    text += '"';
    for (char c : items[i]) {
      // The element a"b is written as "a\"b", so ListFromText does not take the inner quote for
      // the end.
      if (c == '"' || c == '\\') text += '\\';
      text += c;
    }
    text += '"';
  }
  text += ')';
  return text;
}

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
}  // namespace

std::optional<std::vector<std::string>> ListFromText(std::string_view text) {
  std::size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && IsSpace(text[i])) ++i;
  };
  skip();
  if (i >= text.size() || text[i] != '(') return std::nullopt;
  ++i;
  std::vector<std::string> items;
  for (;;) {
    // Blanks between elements are optional: ("a""b") reads as two elements.
    skip();
    if (i >= text.size()) return std::nullopt;
    if (text[i] == ')') {
      ++i;
      break;
    }
    if (text[i] != '"') return std::nullopt;
    ++i;
    std::string item;
    for (;;) {
      if (i >= text.size()) return std::nullopt;
      char c = text[i++];
      if (c == '"') break;
      if (c == '\\') {
        // A backslash needs a byte after it; that byte is taken literally, whatever it is, so \n
        // yields the letter n.
        if (i >= text.size()) return std::nullopt;
        c = text[i++];
      }
      item += c;
    }
    items.push_back(std::move(item));
  }
  skip();
  // Anything but blanks after the closing parenthesis rejects the text.
  if (i != text.size()) return std::nullopt;
  return items;
}

std::optional<Value> NumberFromText(std::string_view text) {
  std::string copy(text);
  const char* begin = copy.c_str();
  while (IsSpace(*begin)) ++begin;
  if (*begin == '\0') return std::nullopt;
  char* end = nullptr;
  const double number = std::strtod(begin, &end);
  if (end == begin) return std::nullopt;
  // strtod accepts hexadecimal and "nan"/"inf" words; a number text form is decimal only.
  for (const char* p = begin; p < end; ++p) {
    // Only the characters strtod consumed are checked: "0x1F" fails at the x, while letters in the
    // units are left alone.
    if (!(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == '-' || *p == '+' ||
          *p == 'e' || *p == 'E'))
      return std::nullopt;
  }
  // For "12 M3" rest is " M3", a becomes 1 and units "M3". rest points into copy, so units must be
  // a string of its own.
  std::string_view rest(end);
  std::size_t a = 0;
  while (a < rest.size() && IsSpace(rest[a])) ++a;
  std::size_t b = rest.size();
  while (b > a && IsSpace(rest[b - 1])) --b;
  std::string units(rest.substr(a, b - a));
  if (!units.empty() && a == 0) return std::nullopt;  // "12abc" is no number
  for (char c : units) {
    if (IsSpace(c)) return std::nullopt;  // one units word only
  }
  return Value::Number(number, std::move(units));
}

}  // namespace zu
