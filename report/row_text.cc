#include "report/row_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

void RowText::Append(const char* text, std::size_t length) {
  // What lies past the cut is never written: it need not be kept either.
  const std::size_t kept = std::min(length, sizeof text_ - length_);
  std::memcpy(text_ + length_, text, kept);
  length_ += kept;
}

void RowText::Blanks(std::size_t count) {
  const std::size_t kept = std::min(count, sizeof text_ - length_);
  std::memset(text_ + length_, ' ', kept);
  length_ += kept;
}

RowText& RowText::Whole(std::string_view text) {
  Append(text.data(), text.size());
  return *this;
}

RowText& RowText::Cut(const char* text, std::size_t width, bool left_aligned) {
  if (!text) text = width >= 6 ? "(null)" : "";
  const std::size_t length = strnlen(text, width);
  if (!left_aligned) Blanks(width - length);
  Append(text, length);
  if (left_aligned) Blanks(width - length);
  return *this;
}

bool RowText::Fixed3(double value, std::size_t width) {
  // Below 1e15 a number has at most 15 digits before its point; its fixed
  // form, like printf's, is the exact value rounded to three decimals.
  if (!std::isfinite(value) || std::fabs(value) >= 1e15) return false;
  char digits[32];
  const auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 3);
  if (error != std::errc()) return false;
  const std::size_t length = static_cast<std::size_t>(end - digits);
  if (length < width) Blanks(width - length);
  Append(digits, length);
  return true;
}

void RowText::WriteTo(FILE* stream) const {
  if (!stream) return;
  std::fwrite(text_, 1, std::min(length_, kTextSize - 1), stream);
}
