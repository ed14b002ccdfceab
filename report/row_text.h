// RowText: a report row composed without printf, for the rows a relocation
// writes by the hundred thousand. Each piece gives exactly what the printf
// conversion named beside it gives, and the row is cut as ReportFormat cuts
// it (to kTextSize - 1 bytes), so a row reads the same whichever way it was
// made.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "host/system_constants.h"

class RowText {
 public:
  // The text as it stands ("%s", or the format's own characters).
  RowText& Whole(std::string_view text);
  // A null text reads "(null)", as printf writes it.
  RowText& Whole(const char* text) { return Whole(std::string_view(text ? text : "(null)")); }
  // "%W.Ws" (right-aligned) or "%-W.Ws" (left_aligned): the text cut to width
  // characters and padded with blanks to width. A null text reads "(null)"
  // when width leaves room for all of it, else "", as printf writes it.
  RowText& Cut(const char* text, std::size_t width, bool left_aligned);
  // "%W.3f". False, and the row is not to be written, when the number has no
  // short fixed form (it is not finite, or has more than 15 digits before the
  // point): the caller formats such a row with printf.
  bool Fixed3(double value, std::size_t width);
  // The length so far, and the text between two such lengths (what a column
  // shows, for the report's observer).
  std::size_t size() const { return length_; }
  std::string_view Piece(std::size_t from, std::size_t to) const {
    return std::string_view(text_ + from, to - from);
  }
  // Writes the row (nothing when stream is nullptr).
  void WriteTo(FILE* stream) const;

 private:
  void Append(const char* text, std::size_t length);
  void Blanks(std::size_t count);
  // Room for every piece of the widest row before the cut.
  char text_[2 * kTextSize];
  std::size_t length_ = 0;
};
