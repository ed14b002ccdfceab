/*
 * Changes, tests, cuts and compares 8-bit texts, and checks the index before touching a list item.
 */
#include "host/czu_string.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "host/text_buffer.h"

void CzuString::MakeUpper() {
  // toupper is undefined for negative values other than EOF, hence the cast through unsigned char.
  for (char& c : text_) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool CzuString::IsBlank() const {
  for (char c : text_) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

bool CzuString::IsNumeric() const {
  const char* begin = text_.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  if (*begin == '\0') return false;
  char* end = nullptr;
  // In " 12 " strtod stops after the 2 and skipping the blank reaches the end; "12 kg" leaves "kg"
  // and fails.
  std::strtod(begin, &end);
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0';
}

CzuString CzuString::Mid(std::size_t first, long count) const {
  // substr throws when first lies past the end, so that case is answered here.
  if (first >= text_.size()) return CzuString();
  if (count < 0) return CzuString(text_.substr(first));
  return CzuString(text_.substr(first, static_cast<std::size_t>(count)));
}

int CzuString::Compare(const char* other) const {
  return std::strcmp(text_.c_str(), other ? other : "");
}

// Only the test for equality ignores case; the sign comes from strcmp, so "Zeta" counts as less
// than "alpha".
int CzuString::CompareNoCase(const char* other) const {
  return EqualsNoCase(text_.c_str(), other)
             ? 0
             : (std::strcmp(text_.c_str(), other ? other : "") < 0 ? -1 : 1);
}

const char* CStrList::GetTextAt(std::size_t index) const {
  return index < items_.size() ? items_[index].c_str() : "";
}

int CStrList::SetAt(std::size_t index, const char* text) {
  if (index >= items_.size()) return 0;
  items_[index] = text ? text : "";
  return 1;
}
