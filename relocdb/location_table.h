// The table view of the relocation database: one row per location, one column
// per country-data slot, kept as CSV so that a spreadsheet can edit it; and the
// table of currency conversion rates that updates the rates alone.
//
// Everything here works on a copy of the database in memory (object_snapshot):
// the caller writes the result back only when the plan holds no error.
#pragma once

#include <string>
#include <vector>

#include "host/object_snapshot.h"

namespace zel_relocdb {

// CSV as spreadsheets write it (RFC 4180): fields separated by commas, a field
// in double quotes when it holds a comma, a quote, a line break or blanks at
// either end, a quote inside written twice; records end with CRLF or LF. A
// byte-order mark at the start is skipped; records whose fields are all empty
// are dropped. false, with "line N: what" in error, for a quote that is not
// closed or a stray quote inside an unquoted field; rows is then incomplete.
// line_of_row[i] is the line on which row i starts. A field's spreadsheet
// escape (host/csv_text.h) is removed; WriteCsv adds it, so that a table
// written and read again gives back every cell exactly.
bool ReadCsv(const std::string& text, std::vector<std::vector<std::string>>& rows,
             std::vector<int>& line_of_row, std::string& error);
std::string WriteCsv(const std::vector<std::vector<std::string>>& rows);

// The text of a value in a cell: a text as it is, a number in its shortest
// exact form followed by a blank and its units when it has units, a list with
// its elements one per line in the cell; "" for no value.
std::string CellText(const zu::Value& value);

// The table of every listed location: the header "name", "code" and the
// country-data columns (CountryDataColumns), then one row per location in the
// order of the location list. Slots of a country data object that no rule
// reads are not in the table (an import keeps them); their names are added to
// unread, one "<object>: <slot>" each.
std::vector<std::vector<std::string>> LocationTable(const std::vector<zu::NamedObject>& database,
                                                    std::vector<std::string>& unread);

// A problem of an input table, by row (1 is the header) and column.
struct TableProblem {
  int row = 0;
  std::string location;  // the row's name, when it has one
  std::string column;    // "" for the whole row
  std::string what;
  bool error = true;  // false: a warning, the import goes ahead
};

struct TableImport {
  std::vector<zu::NamedObject> database;  // the database as the table makes it
  std::vector<std::string> added, changed, unchanged;
  std::vector<TableProblem> problems;
  bool HasErrors() const;
};

// Applies a location table to database (empty: a new database). Locations of
// the table are added or changed; a location the table leaves out, the rule
// sets and every other object are kept as they are. A cell that holds what
// the database holds leaves the slot exactly as it is; an empty cell removes
// the slot. Every problem is collected: unknown or repeated columns, rows of
// the wrong width, names and codes that are repeated or unusable, cells of the
// wrong kind, and the findings of CheckLocation on every added or changed row
// (errors; on rows left alone, warnings).
TableImport ImportLocationTable(const std::vector<zu::NamedObject>& database,
                                const std::string& csv_text);

// One rate that a rates table changes.
struct RateChange {
  int row = 0;
  std::string location, code, slot;
  std::string before;  // the old value's text, "" when there was none
  double after = 0;
  std::string source;  // the row's source cell, "" without one
};

struct RatesUpdate {
  std::vector<zu::NamedObject> database;
  std::vector<RateChange> changes;
  std::vector<TableProblem> problems;  // all errors
};

// Applies a table of currency conversion rates with the columns "location"
// (a location's name, its ZEL code or a currency symbol, which stands for every
// location whose currency it is), "rate" (a positive number: units of the
// location's currency per unit of the base's) and "base" (a country base).
// An optional column "source" says where each rate came from. Only the slots
// "TCard_GpCurrencyConversionRate_<base>" of the named locations change.
RatesUpdate UpdateRates(const std::vector<zu::NamedObject>& database, const std::string& csv_text);

}  // namespace zel_relocdb
