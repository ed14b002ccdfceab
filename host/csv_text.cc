/*
 * Turns text into CSV cells that a spreadsheet will not run as formulas, and reads such records
 * back to the same text. Writing adds the escape first and puts the double quotes around it;
 * CsvReader::Next undoes them in the opposite order. Both directions share QuotesThenFormulaStart,
 * so a change to that test changes what is written and what is read together. The reader keeps a
 * reference to its text, which must outlive it, and carries its position and line count from one
 * Next call to the following one.
 */
#include "host/csv_text.h"

#include <cctype>
#include <cstring>

namespace zu {
namespace {

// The first characters that make a spreadsheet take a cell for a formula.
constexpr const char kFormulaStarts[] = {'=', '+', '-', '@', '\t', '\r'};

bool StartsFormula(char c) {
  // The array has no closing NUL, so the search goes by size; a NUL character in a cell does not
  // match.
  return std::memchr(kFormulaStarts, c, sizeof kFormulaStarts) != nullptr;
}

// True when the cell's leading quotes (none or more) are followed by a
// character that starts a formula: the cells that carry an escape.
bool QuotesThenFormulaStart(const std::string& text) {
  const std::size_t first = text.find_first_not_of('\'');
  // An empty cell, or one of quotes alone, has no such first character and carries no escape.
  return first != std::string::npos && StartsFormula(text[first]);
}

// The cast matters because isdigit is undefined for negative char values.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool IsPlainNumber(const std::string& text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  // One count covers both sides of the point, so "5." and ".5" pass but "." alone does not.
  std::size_t digits = 0;
  while (i < n && IsDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  // Anything left over refuses the text: "3 m" stops at the blank.
  return i == n;
}

std::string EscapeSpreadsheetCell(const std::string& text) {
  // "-5" stays a number, but "'-5" is not one, so it becomes "''-5" and reads back as "'-5".
  if (!QuotesThenFormulaStart(text) || IsPlainNumber(text)) return text;
  return "'" + text;
}

std::string UnescapeSpreadsheetCell(const std::string& cell) {
  // No number test is needed here, since a plain number never begins with a quote.
  if (cell.empty() || cell[0] != '\'' || !QuotesThenFormulaStart(cell)) return cell;
  return cell.substr(1);
}

std::string CsvCell(const std::string& text) {
  std::string cell;
  AppendCsvCell(cell, text);
  return cell;
}

void AppendCsvCell(std::string& out, const std::string& text) {
  // The escape is at most one "'" in front: the text itself is looked at,
  // not a copy of it.
  const bool escaped = QuotesThenFormulaStart(text) && !IsPlainNumber(text);
  // An escaped cell begins with "'", so a tab at the front of the text no longer stands at the
  // cell's edge.
  const bool blank_front =
      escaped ? false : !text.empty() && std::isspace(static_cast<unsigned char>(text.front()));
  const bool blank_back =
      !text.empty() ? std::isspace(static_cast<unsigned char>(text.back())) != 0 : false;
  const bool quote =
      text.find_first_of(",\"\r\n") != std::string::npos || blank_front || blank_back;
  // The double quote goes outside the escape: the text =a,b is written "'=a,b" with both double
  // quotes included.
  if (quote) out += '"';
  if (escaped) out += '\'';
  if (!quote) {
    out += text;
    return;
  }
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

namespace {

// The phrase for each fault, in the order of CsvFault.
constexpr const char* kFaultTexts[] = {
    "",
    "a quoted field is not closed",
    "text after the closing quote of a field",
    "a double quote inside a field that does not begin with one",
};

}  // namespace

const char* CsvFaultText(CsvFault fault) { return kFaultTexts[static_cast<int>(fault)]; }

// Lines count from 1 at start, so a line the caller has already taken is not included.
CsvReader::CsvReader(const std::string& text, std::size_t start) : text_(text), pos_(start) {}

bool CsvReader::Fail(CsvFault fault, int line) {
  fault_ = fault;
  fault_line_ = line;
  return false;
}

bool CsvReader::Next(std::vector<std::string>& cells) {
  cells.clear();
  record_line_ = line_;
  const std::string& text = text_;
  // A reference to pos_, so the place reached is kept for the next call, also after a fault, which
  // leaves it inside the record.
  std::size_t& i = pos_;
  std::string field;
  bool quoted_field = false;  // the current field was quoted
  const auto end_field = [&] {
    cells.push_back(UnescapeSpreadsheetCell(field));
    field.clear();
    quoted_field = false;
  };
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"' && field.empty() && !quoted_field) {
      // A quoted field: up to the quote that is not doubled.
      const int start_line = line_;
      ++i;
      while (true) {
        // The fault names the line the quote opened on, as line_ may have run on to the end of the
        // text.
        if (i >= text.size()) return Fail(CsvFault::kQuoteNotClosed, start_line);
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        // A CRLF inside quotes counts once, by its line feed.
        if (text[i] == '\n') ++line_;
        field += text[i++];
      }
      quoted_field = true;
      if (i < text.size() && text[i] != ',' && text[i] != '\n' &&
          !(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') &&
          !(text[i] == '\r' && i + 1 == text.size())) {
        return Fail(CsvFault::kTextAfterClosingQuote, line_);
      }
      // The comma or line break after the closing quote is left for the branches below, which end
      // the field.
      continue;
    }
    if (c == ',') {
      end_field();
      ++i;
      continue;
    }
    if (c == '\n' || c == '\r') {
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      ++line_;
      break;
    }
    if (c == '"' || quoted_field) return Fail(CsvFault::kQuoteInsideField, line_);
    field += c;
    ++i;
  }
  // Ends the last field of the record, also when the text stops without a line break; "a,"
  // therefore gives "a" and an empty cell.
  end_field();
  return true;
}

}  // namespace zu
