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

#include <string>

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

}  // namespace zu
