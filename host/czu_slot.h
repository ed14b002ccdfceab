// CzuSlot: one named value, as read from or written to a field or a slot.
//
// A slot is valid once it holds a value (text, number or list). Getters answer
// 0 and leave their outputs unchanged when the slot does not hold that kind.
#pragma once

#include <cstddef>

#include "host/czu_string.h"
#include "host/value.h"

// Rows filled by GetListValuesIntoArray: 49 characters and the terminator.
inline constexpr std::size_t kSlotRowWidth = 50;

class CzuSlot {
 public:
  CzuSlot() = default;
  // An empty slot named name (nullptr: no name); type is accepted and not used.
  explicit CzuSlot(const char* name, int type = 0);
  virtual ~CzuSlot() = default;

  // Builds the slot from a value's text form: a list text form gives a list, a
  // number text form a number, anything else a text. An empty text leaves the
  // slot empty (not valid).
  static CzuSlot FromText(const char* text);

  int IsValid() const { return value_.kind != zu::ValueKind::kNone; }
  int IsList() const { return value_.kind == zu::ValueKind::kList; }
  int IsNumber() const { return value_.kind == zu::ValueKind::kNumber; }
  int IsText() const { return value_.kind == zu::ValueKind::kText; }

  // The text form of the value (value.h) into text[size], cut to fit. Returns 1
  // when the slot is valid; otherwise writes the empty text and returns 0.
  int GetValue(char* text, std::size_t size) const;
  template <std::size_t N>
  int GetValue(char (&text)[N]) const {
    return GetValue(text, N);
  }
  int GetValue(CzuString& text) const;
  // The number and, when units is given, its units text (cut to unitsSize).
  // A text that is a number text form counts as a number. Returns 0 and leaves
  // the outputs unchanged otherwise.
  int GetValue(double& number, char* units, std::size_t unitsSize) const;
  int GetValue(double& number) const { return GetValue(number, nullptr, 0); }
  template <std::size_t N>
  int GetValue(double& number, char (&units)[N]) const {
    return GetValue(number, units, N);
  }

  int SetValue(double number, const char* units);
  int SetValue(const CStrList& list);
  int SetValue(const char* text);

  // The list's elements (empty when the slot is no list).
  CStrList List() const;
  int List(CStrList& list) const;
  void Clear() { value_ = zu::Value{}; }

  // Copies the list's elements into rows[0 .. maxRows-1], each cut to 49
  // characters; rows past the end of the list are left unchanged. Returns 1 when
  // the slot holds a list (also an empty one), 0 otherwise (rows unchanged).
  int GetListValuesIntoArray(char (*rows)[kSlotRowWidth], int maxRows) const;

  const char* Name() const { return name_.c_str(); }
  const zu::Value& value() const { return value_; }
  void set_value(zu::Value value) { value_ = std::move(value); }

 private:
  std::string name_;
  zu::Value value_;
};
