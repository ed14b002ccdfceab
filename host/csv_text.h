// The cells of the CSV files the tool writes and reads back (location tables,
// changes files, siting studies), made safe to open in a spreadsheet.
//
// A spreadsheet runs a cell that begins with "=", "+", "-", "@", a tab or a
// carriage return as a formula, so a text from a store such as
// "=cmd|' /C calc'!A0" would run on the reader's machine. Such a cell is
// written with a leading "'", which spreadsheets show as text and readers of
// these files remove again. A plain number ("-1.5", "+3", "1e-5") is no
// formula and is written as it is, so that it stays a number.
//
// The escape is exact both ways: a cell whose leading quotes are followed by
// one of those characters gets one more quote ("'=x" is written "''=x"), and
// reading removes one quote from such a cell only. Any other cell, including
// one that begins with a quote followed by anything else, is left as it is.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zu {

// True for a decimal number as a spreadsheet reads one: an optional sign,
// digits with at most one decimal point (at least one digit), an optional
// exponent. Not "inf", "nan", hex, blanks or units.
bool IsPlainNumber(const std::string& text);

// The cell with the leading "'" a spreadsheet needs to take it as text; text
// itself when it needs none.
std::string EscapeSpreadsheetCell(const std::string& text);

// The text EscapeSpreadsheetCell made cell from; cell itself when it holds no
// such escape.
std::string UnescapeSpreadsheetCell(const std::string& cell);

// One cell of a CSV record (RFC 4180), escaped as above, then in double quotes
// when it holds a comma, a double quote, a line break or blanks at either end
// (which some readers would trim), a double quote inside written twice.
std::string CsvCell(const std::string& text);
// The same cell appended to out: a writer of many lines builds each in place.
void AppendCsvCell(std::string& out, const std::string& text);

// What makes a CSV text unreadable, with the phrase a message gives for it.
enum class CsvFault { kNone, kQuoteNotClosed, kTextAfterClosingQuote, kQuoteInsideField };
const char* CsvFaultText(CsvFault fault);

// Reads the records of a CSV text one at a time, so that a caller reports the
// first fault of a file in order with its own checks of each record. A record
// ends at a line feed, a CRLF or a lone carriage return outside quotes; a
// quoted cell may hold commas, doubled quotes and line breaks. Every cell is
// given back with its spreadsheet escape removed.
class CsvReader {
 public:
  // Reads text from position start (after a byte-order mark or a line the
  // caller has taken itself).
  explicit CsvReader(const std::string& text, std::size_t start = 0);

  bool AtEnd() const { return pos_ >= text_.size(); }
  // The next record's cells (one empty cell for a blank line or at the end);
  // false on a fault, which fault() and fault_line() then tell.
  bool Next(std::vector<std::string>& cells);
  // The line (from 1, counting line breaks in quoted cells) the last record
  // began on.
  int record_line() const { return record_line_; }
  CsvFault fault() const { return fault_; }
  int fault_line() const { return fault_line_; }

 private:
  bool Fail(CsvFault fault, int line);

  const std::string& text_;
  std::size_t pos_;
  int line_ = 1;
  int record_line_ = 1;
  CsvFault fault_ = CsvFault::kNone;
  int fault_line_ = 0;
};

}  // namespace zu
