#include "host/csv_text.h"

#include <cctype>
#include <cstring>

namespace zu {
namespace {

// The first characters that make a spreadsheet take a cell for a formula.
constexpr const char kFormulaStarts[] = {'=', '+', '-', '@', '\t', '\r'};

bool StartsFormula(char c) {
  return std::memchr(kFormulaStarts, c, sizeof kFormulaStarts) != nullptr;
}

// True when the cell's leading quotes (none or more) are followed by a
// character that starts a formula: the cells that carry an escape.
bool QuotesThenFormulaStart(const std::string& text) {
  const std::size_t first = text.find_first_not_of('\'');
  return first != std::string::npos && StartsFormula(text[first]);
}

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool IsPlainNumber(const std::string& text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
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
  return i == n;
}

std::string EscapeSpreadsheetCell(const std::string& text) {
  if (!QuotesThenFormulaStart(text) || IsPlainNumber(text)) return text;
  return "'" + text;
}

std::string UnescapeSpreadsheetCell(const std::string& cell) {
  if (cell.empty() || cell[0] != '\'' || !QuotesThenFormulaStart(cell)) return cell;
  return cell.substr(1);
}

std::string CsvCell(const std::string& text) {
  const std::string cell = EscapeSpreadsheetCell(text);
  const bool quote = cell.find_first_of(",\"\r\n") != std::string::npos ||
                     (!cell.empty() && (std::isspace(static_cast<unsigned char>(cell.front())) ||
                                        std::isspace(static_cast<unsigned char>(cell.back()))));
  if (!quote) return cell;
  std::string quoted = "\"";
  for (char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace zu
