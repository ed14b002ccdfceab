/*
 * Turns the database's locations and their country data into a CSV table and applies edited tables
 * to it. LocationTable builds the rows that WriteCsv can write; ImportLocationTable and
 * UpdateRates read CSV text through ReadCsv and work on a copy of the database in their result.
 * They collect problems instead of stopping at the first bad row, so the returned database can
 * hold the changes of good rows while problems lists others. CellText is the common text form: the
 * import compares cells with it to leave values alone that the table did not change.
 */
#include "relocdb/location_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "host/csv_text.h"
#include "relocdb/relocdb.h"
#include "relocdb/relocdb_check.h"

namespace zel_relocdb {
namespace {

using zu::NamedObject;
using zu::Value;
using zu::ValueKind;
using Slots = std::vector<std::pair<std::string, Value>>;

// Object and slot names of the database.
constexpr const char* kRateSlotPrefix = "TCard_GpCurrencyConversionRate_";
// UpdateRates looks for this slot with "_" and the base appended before it tries the plain name.
constexpr const char* kSymbolSlot = "TCard_Currency Symbol";

// The table's own columns, before the slots.
constexpr const char* kNameColumn = "name";
constexpr const char* kCodeColumn = "code";

std::string Upper(std::string text) {
  // The cast matters: toupper is undefined for a negative char, which bytes above 127 can be.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The pointer is into the vector, so an insertion into the database makes it invalid; callers look
// the object up again after one.
NamedObject* FindObject(std::vector<NamedObject>& database, const std::string& name) {
  for (NamedObject& object : database) {
    if (object.name == name) return &object;
  }
  return nullptr;
}

const NamedObject* FindObject(const std::vector<NamedObject>& database, const std::string& name) {
  for (const NamedObject& object : database) {
    if (object.name == name) return &object;
  }
  return nullptr;
}

Value* FindSlot(Slots& slots, const std::string& name) {
  for (auto& [slot, value] : slots) {
    if (slot == name) return &value;
  }
  return nullptr;
}

// Sets (or, for nullopt, removes) a slot; a new slot goes after the others.
// True when the object changed.
bool PutSlot(Slots& slots, const std::string& name, const std::optional<Value>& value) {
  for (auto it = slots.begin(); it != slots.end(); ++it) {
    if (it->first != name) continue;
    if (!value) {
      // The erase makes the iterator invalid, so the function has to return at once. With that,
      // just the first slot of the name is removed.
      slots.erase(it);
      return true;
    }
    // An equal value reports no change, which keeps ImportLocationTable from counting the location
    // as changed.
    if (it->second == *value) return false;
    it->second = *value;
    return true;
  }
  if (!value) return false;
  slots.emplace_back(name, *value);
  return true;
}

// The list elements of a cell: one per line (a CR before the line feed is part
// of the line break, as a spreadsheet may write it).
std::vector<std::string> SplitLines(const std::string& cell) {
  // There is at least one item: an empty cell gives a single empty string, and "a\r\nb\n" gives
  // "a", "b" and "".
  std::vector<std::string> items;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = cell.find('\n', start);
    std::string item = cell.substr(start, end == std::string::npos ? end : end - start);
    // A CR at the end of the last item stays, because no line feed follows it.
    if (end != std::string::npos && !item.empty() && item.back() == '\r') item.pop_back();
    items.push_back(std::move(item));
    if (end == std::string::npos) return items;
    start = end + 1;
  }
}

// The value a cell gives to a slot of a rule's kind; nullopt with what is
// wrong in problem.
std::optional<Value> CellValue(const SlotRule& rule, const std::string& cell,
                               std::string& problem) {
  // A plain number must have no units and a number with units must have some: "5" suits the first
  // kind and "5 M" the second, and each is refused for the other. Text in a kNumberText slot is
  // stored as it is, without a check here that it is a number.
  switch (rule.kind) {
    case SlotKind::kText:
    case SlotKind::kNumberText:
      return Value::Text(cell);
    case SlotKind::kNumber: {
      const auto number = zu::NumberFromText(cell);
      if (number && number->units.empty()) return Value::Number(number->number);
      problem = Quoted(cell) + " is not a number";
      return std::nullopt;
    }
    case SlotKind::kNumberWithUnits: {
      const auto number = zu::NumberFromText(cell);
      if (number && !number->units.empty()) return *number;
      problem = Quoted(cell) + " is not a number followed by its units (for example \"0.6 M\")";
      return std::nullopt;
    }
    case SlotKind::kList:
    case SlotKind::kNumberList:
      return Value::List(SplitLines(cell));
  }
  return std::nullopt;
}

// Where a new country data object goes: after the last one, so that the rule
// sets and other objects stay together.
std::size_t NewCountryDataPosition(const std::vector<NamedObject>& database) {
  std::size_t position = database.size();
  for (std::size_t i = 0; i < database.size(); ++i) {
    if (database[i].name.rfind(kCountryDataPrefix, 0) == 0) position = i + 1;
  }
  if (position == database.size()) {
    // No country data yet: after the location list.
    for (std::size_t i = 0; i < database.size(); ++i) {
      if (database[i].name == kLocationSymbolsObject) return i + 1;
    }
  }
  return position;
}

// Column name (lower case for the table's own columns) -> index.
std::map<std::string, std::size_t> HeaderIndex(const std::vector<std::string>& header) {
  std::map<std::string, std::size_t> index;
  // Names are indexed exactly as written, and of a repeated one the first position is kept.
  for (std::size_t i = 0; i < header.size(); ++i) index.emplace(header[i], i);
  return index;
}

}  // namespace

// line_of_row runs parallel to rows and holds the line of each record, which the row index alone
// does not tell, because empty rows are dropped and a quoted cell may span lines. On a fault the
// result is false and the rows read so far stay in rows.
bool ReadCsv(const std::string& text, std::vector<std::vector<std::string>>& rows,
             std::vector<int>& line_of_row, std::string& error) {
  rows.clear();
  line_of_row.clear();
  // A UTF-8 byte order mark is three bytes long. Left in, it would become part of the first header
  // cell, and that column would not be recognized.
  zu::CsvReader reader(text, text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0);
  std::vector<std::string> row;
  while (!reader.AtEnd()) {
    if (!reader.Next(row)) {
      error =
          "line " + std::to_string(reader.fault_line()) + ": " + zu::CsvFaultText(reader.fault());
      return false;
    }
    // A blank line and a row of nothing but separators are both dropped, so they do not shift the
    // row numbers in later messages.
    const bool all_empty =
        std::all_of(row.begin(), row.end(), [](const std::string& f) { return f.empty(); });
    if (!all_empty) {
      rows.push_back(std::move(row));
      line_of_row.push_back(reader.record_line());
    }
  }
  return true;
}

std::string WriteCsv(const std::vector<std::vector<std::string>>& rows) {
  std::string out;
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i) out += ',';
      out += zu::CsvCell(row[i]);
    }
    // Each row ends in CR LF, the last one included.
    out += "\r\n";
  }
  return out;
}

std::string CellText(const Value& value) {
  // Lists get one element per line, the form SplitLines reads back: "a" and "b" become "a", a line
  // feed and "b". Other kinds go through zu::ValueToText.
  if (value.kind != ValueKind::kList) return zu::ValueToText(value);
  std::string cell;
  for (std::size_t i = 0; i < value.list.size(); ++i) {
    if (i) cell += '\n';
    cell += value.list[i];
  }
  return cell;
}

std::vector<std::vector<std::string>> LocationTable(const std::vector<NamedObject>& database,
                                                    std::vector<std::string>& unread) {
  const std::vector<std::string> columns = CountryDataColumns();
  const std::set<std::string> known(columns.begin(), columns.end());
  std::vector<std::vector<std::string>> table;
  table.push_back({kNameColumn, kCodeColumn});
  table[0].insert(table[0].end(), columns.begin(), columns.end());
  std::set<std::string> seen_objects;
  for (const ListedLocation& location : ListedLocations(database)) {
    // The code column shows the code as it is stored, while the country data below is looked up by
    // location.code.
    std::vector<std::string> row = {location.name, location.stored};
    const std::string object_name = CountryDataName(location.code);
    const NamedObject* data = location.code.empty() ? nullptr : FindObject(database, object_name);
    for (const std::string& column : columns) {
      const Value* value = nullptr;
      if (data) {
        for (const auto& [slot, v] : data->slots) {
          if (slot == column) value = &v;
        }
      }
      // A missing slot and one whose text is empty look the same in the table; the import tells
      // them apart by looking at the database again.
      row.push_back(value ? CellText(*value) : "");
    }
    // Two locations with the same code share one object, so its slots without a column are
    // reported once and not per location.
    if (data && seen_objects.insert(object_name).second) {
      for (const auto& [slot, v] : data->slots) {
        if (!known.count(slot)) unread.push_back(object_name + ": " + slot);
      }
    }
    table.push_back(std::move(row));
  }
  return table;
}

bool TableImport::HasErrors() const {
  return std::any_of(problems.begin(), problems.end(),
                     [](const TableProblem& problem) { return problem.error; });
}

// Works in four stages: the header, then each row checked and applied, then a search for codes
// shared with locations the table leaves out, and last CheckLocation on the finished database. A
// row that has a problem in its own cells changes nothing.
TableImport ImportLocationTable(const std::vector<NamedObject>& database,
                                const std::string& csv_text) {
  TableImport result;
  result.database = database;
  std::vector<std::vector<std::string>> rows;
  std::vector<int> lines;
  std::string error;
  if (!ReadCsv(csv_text, rows, lines, error)) {
    // Row 0 stands for the text as a whole and row 1 for the header; data rows count from 2.
    result.problems.push_back({0, "", "", error});
    return result;
  }
  if (rows.empty()) {
    result.problems.push_back({1, "", "", "the table is empty: no header row"});
    return result;
  }

  // The header: name, code and known slot columns, each once.
  const std::vector<std::string>& header = rows[0];
  // Runs parallel to the header. A null entry marks a column that gives no slot (name, code, a
  // repeated or an unknown one), and the cell loop below skips it.
  std::vector<const SlotRule*> rules(header.size(), nullptr);
  std::set<std::string> seen;
  for (std::size_t c = 0; c < header.size(); ++c) {
    const std::string& column = header[c];
    if (!seen.insert(column).second) {
      result.problems.push_back({1, "", column, "the column is given twice"});
      // The repeated column keeps its null rule, so the cells of the first one are used.
      continue;
    }
    if (column == kNameColumn || column == kCodeColumn) continue;
    rules[c] = CountryDataRule(column);
    if (!rules[c]) {
      result.problems.push_back(
          {1, "", column, "unknown column: no relocator reads a country-data slot of this name"});
    }
  }
  const auto index = HeaderIndex(header);
  // Without these two columns no row can be placed, so the import ends here. Other header problems
  // let it go on, so that the problems of the rows are reported in the same run.
  if (!index.count(kNameColumn) || !index.count(kCodeColumn)) {
    result.problems.push_back({1, "", "", "the header needs the columns \"name\" and \"code\""});
    return result;
  }
  const std::size_t name_column = index.at(kNameColumn);
  const std::size_t code_column = index.at(kCodeColumn);

  std::vector<NamedObject>& out = result.database;
  // From here on the location list exists, which is why the row loop may dereference the result of
  // FindObject without a test.
  if (!FindObject(out, kLocationSymbolsObject))
    out.insert(out.begin(), NamedObject{kLocationSymbolsObject, {}});

  // One applied row, kept for the check at the end, which can run only when all the rows are in
  // the database.
  struct RowLocation {
    int row;
    ListedLocation location;
    bool touched;  // added or changed
  };
  std::vector<RowLocation> row_locations;
  // These two maps also hold names and codes of rows that are refused for another reason, so a
  // later repetition is still reported.
  std::map<std::string, int> row_of_name;  // upper-case name -> row
  std::map<std::string, int> row_of_code;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const int row_number = static_cast<int>(r) + 1;
    const std::vector<std::string>& row = rows[r];
    // The cells below are read by header position, so a row of another length cannot be used.
    if (row.size() != header.size()) {
      result.problems.push_back({row_number, row.empty() ? "" : row[0], "",
                                 "the row has " + std::to_string(row.size()) +
                                     " cells, the header " + std::to_string(header.size()) +
                                     " (starts on line " + std::to_string(lines[r]) + ")"});
      continue;
    }
    const std::string& name = row[name_column];
    // Compared again after the cells are read: a higher count means this row has a problem and
    // must not be applied.
    const std::size_t problems_before = result.problems.size();
    const auto problem = [&](const std::string& column, const std::string& what) {
      result.problems.push_back({row_number, name, column, what});
    };
    // The tests go from the most basic on, and a name enters row_of_name only when it is neither
    // empty nor in the wrong case.
    if (name.empty())
      problem(kNameColumn, "a location without a name");
    else if (name != Upper(name))
      problem(kNameColumn,
              "the name is not in upper case: the lookups, which upper-case the "
              "name they look for, would never find it");
    else if (auto [it, first] = row_of_name.emplace(name, row_number); !first)
      problem(kNameColumn, "the name is also given in row " + std::to_string(it->second));

    const std::string& code_cell = row[code_column];
    const auto code_number = zu::NumberFromText(code_cell);
    std::string code;
    // Accepts whole numbers from 0 to 2147483647 without units: "49" passes, while "49.5", "-1"
    // and "49 M" do not. The tests also refuse a value that is not a number, since such a value
    // differs from its own trunc, and infinity, which fails the upper bound.
    if (!code_number || !code_number->units.empty() || code_number->number < 0 ||
        std::trunc(code_number->number) != code_number->number ||
        code_number->number >= 2147483648.0) {
      problem(kCodeColumn, Quoted(code_cell) + " is not a ZEL code (a whole number from 0 up)");
    } else {
      // Repetitions are looked for in the text made from the number and not in the cell, so two
      // spellings of the same number count as one code.
      code = ZelCodeText(Value::Number(code_number->number));
      if (auto [it, first] = row_of_code.emplace(code, row_number); !first)
        problem(kCodeColumn,
                "the code " + code + " is also given in row " + std::to_string(it->second));
    }

    // The cells, by the kind of their slot.
    std::vector<std::pair<std::size_t, std::optional<Value>>> cells;
    for (std::size_t c = 0; c < header.size(); ++c) {
      if (!rules[c]) continue;
      if (row[c].empty()) {
        cells.emplace_back(c, std::nullopt);
        continue;
      }
      std::string what;
      std::optional<Value> value = CellValue(*rules[c], row[c], what);
      if (!value) problem(header[c], what);
      // A cell that could not be read is nullopt here too, but its problem makes the whole row be
      // skipped below, so it is not taken for a removal.
      cells.emplace_back(c, std::move(value));
    }
    if (result.problems.size() != problems_before) continue;

    // The location's listing.
    NamedObject& list = *FindObject(out, kLocationSymbolsObject);
    bool touched = false;
    Value* listed = FindSlot(list.slots, name);
    const bool added = listed == nullptr;
    // Compared as text, so a code stored in another kind of value stays as it is when the cell
    // shows the same text. Otherwise the cell's number replaces it.
    if (added || CellText(*listed) != code_cell) {
      touched |= PutSlot(list.slots, name, Value::Number(code_number->number));
    }
    // (Inserting an object below moves the location list: keep what is needed.)
    const Value stored = *FindSlot(list.slots, name);

    // Its country data: a cell that shows what is stored leaves it as it is.
    const std::string object_name = CountryDataName(code);
    NamedObject* data = FindObject(out, object_name);
    const bool any_cell = std::any_of(cells.begin(), cells.end(),
                                      [](const auto& cell) { return cell.second.has_value(); });
    // A location whose slot cells are all empty gets no object of its own.
    if (!data && any_cell) {
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(NewCountryDataPosition(out)),
                 NamedObject{object_name, {}});
      // The insertion may have moved the objects, so the pointer is fetched anew.
      data = FindObject(out, object_name);
      touched = true;
    }
    if (data) {
      for (const auto& [c, value] : cells) {
        const Value* present = FindSlot(data->slots, header[c]);
        // With 0.6 stored, the cell "0.6" changes nothing, "0.7" replaces the value and an empty
        // cell removes the slot. A stored empty list also shows as an empty cell and is therefore
        // kept. Slots without a column in the table are not touched.
        if (present && CellText(*present) == row[c]) continue;
        if (!present && !value) continue;
        touched |= PutSlot(data->slots, header[c], value);
      }
    }
    row_locations.push_back({row_number, {name, code, zu::ValueToText(stored)}, touched});
    (added ? result.added : touched ? result.changed : result.unchanged).push_back(name);
  }

  // A code that another listed location keeps would share its country data.
  for (const ListedLocation& listed : ListedLocations(out)) {
    // Names the table gives were already compared with each other in the row loop, so what remains
    // are locations listed in the database alone. If the table gives code 49 in row 3 and a
    // location it leaves out has 49 as well, row 3 gets the problem.
    if (row_of_name.count(listed.name) || listed.code.empty()) continue;
    if (auto it = row_of_code.find(listed.code); it != row_of_code.end()) {
      const auto row = std::find_if(row_locations.begin(), row_locations.end(),
                                    [&](const RowLocation& r) { return r.row == it->second; });
      // The row is not among row_locations when it was refused earlier; the problem is then
      // reported without a name.
      result.problems.push_back({it->second, row == row_locations.end() ? "" : row->location.name,
                                 kCodeColumn,
                                 "the code " + listed.code + " is the code of " +
                                     Quoted(listed.name) + ", which the table leaves out"});
    }
  }

  // What the check finds on each row, as the database would then be.
  for (const RowLocation& row : row_locations) {
    for (const Finding& finding : CheckLocation(out, row.location)) {
      // The order of these lines decides: the finding's slot is the default, the location list
      // points to the code column, a location not found points to the name column, and a finding
      // without a slot ends up with no column whatever came before.
      std::string column = finding.slot;
      if (finding.object == kLocationSymbolsObject) column = kCodeColumn;
      if (finding.kind == FindingKind::kNotFound) column = kNameColumn;
      if (finding.slot.empty()) column = "";
      // row.touched goes along with the finding, which separates one on a row this import added or
      // changed from one on a row it left as it was.
      result.problems.push_back({row.row, row.location.name, column,
                                 std::string(FindingKindName(finding.kind)) + ": " +
                                     finding.detail + " (" + finding.instead + ")",
                                 row.touched});
    }
  }
  // The last two stages added their problems at the end; sorting puts them next to the others of
  // their row, and a stable sort keeps the order within a row.
  std::stable_sort(result.problems.begin(), result.problems.end(),
                   [](const TableProblem& a, const TableProblem& b) { return a.row < b.row; });
  return result;
}

// Sets conversion rates in country data that already exists and creates no objects. A row names
// its location by name, code or currency symbol and can set the rate of several locations at once.
// Each rate set is also listed in changes with its former text and its source.
RatesUpdate UpdateRates(const std::vector<NamedObject>& database, const std::string& csv_text) {
  RatesUpdate result;
  result.database = database;
  std::vector<std::vector<std::string>> rows;
  std::vector<int> lines;
  std::string error;
  if (!ReadCsv(csv_text, rows, lines, error)) {
    result.problems.push_back({0, "", "", error});
    return result;
  }
  if (rows.empty()) {
    result.problems.push_back({1, "", "", "the table is empty: no header row"});
    return result;
  }
  constexpr const char* kColumns[] = {"location", "rate", "base"};
  // Where the rate came from (a bank, a date of quotation): optional, kept in
  // the database's history with the edit.
  constexpr const char* kSourceColumn = "source";
  std::map<std::string, std::size_t> index;
  for (std::size_t c = 0; c < rows[0].size(); ++c) {
    // Column names are matched without regard to case here, so "Rate" is accepted, unlike in
    // ImportLocationTable.
    const std::string column = [&] {
      std::string lower = rows[0][c];
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return lower;
    }();
    if (std::find(std::begin(kColumns), std::end(kColumns), column) == std::end(kColumns) &&
        column != kSourceColumn) {
      result.problems.push_back(
          {1, "", rows[0][c], "unknown column: the columns are location, rate and base"});
    } else if (!index.emplace(column, c).second) {
      result.problems.push_back({1, "", rows[0][c], "the column is given twice"});
    }
  }
  for (const char* column : kColumns) {
    if (!index.count(column))
      result.problems.push_back({1, "", column, "the header has no column " + Quoted(column)});
  }
  // Any header problem ends the update. The rows below read index with operator[], which would
  // quietly give column 0 for a missing name, so the three required columns must be there.
  if (!result.problems.empty()) return result;

  // Taken from the unchanged input, not from the copy being edited; targets below points into this
  // vector.
  const std::vector<ListedLocation> locations = ListedLocations(database);
  std::map<std::string, int> row_of_slot;  // object + slot -> row
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const int row_number = static_cast<int>(r) + 1;
    const auto& row = rows[r];
    if (row.size() != rows[0].size()) {
      result.problems.push_back({row_number, "", "",
                                 "the row has " + std::to_string(row.size()) +
                                     " cells, the header " + std::to_string(rows[0].size())});
      continue;
    }
    const std::string& who = row[index["location"]];
    const std::string base = Upper(row[index["base"]]);
    const std::string& rate_cell = row[index["rate"]];
    const auto problem = [&](const std::string& column, const std::string& what) {
      result.problems.push_back({row_number, who, column, what});
    };
    const auto rate = zu::NumberFromText(rate_cell);
    // Written as a negated comparison so that a value that is not a number is refused too; a test
    // for <= 0 would let it through.
    if (!rate || !rate->units.empty() || !(rate->number > 0)) {
      problem("rate", Quoted(rate_cell) + " is not a positive number");
    }
    const auto bases = CountryBases();
    if (std::find(bases.begin(), bases.end(), base) == bases.end()) {
      std::string known;
      for (const char* b : bases) known += (known.empty() ? "" : ", ") + std::string(b);
      problem("base", Quoted(row[index["base"]]) + " is no country base (" + known + ")");
    }

    // A name first, then a ZEL code, then a currency symbol.
    std::vector<const ListedLocation*> targets;
    // All names that match without regard to case are taken.
    for (const ListedLocation& location : locations) {
      if (Upper(location.name) == Upper(who) && !IsRetainSentinel(location.name))
        targets.push_back(&location);
    }
    for (const ListedLocation& location : locations) {
      // Since targets is tested inside the loop, the first location with the code ends the search,
      // and a match by name rules out one by code.
      if (targets.empty() && !location.code.empty() && location.code == who &&
          !IsRetainSentinel(location.name))
        targets.push_back(&location);
    }
    if (targets.empty() && !who.empty()) {
      for (const ListedLocation& location : locations) {
        const NamedObject* data = FindObject(database, CountryDataName(location.code));
        if (!data || location.code.empty()) continue;
        // The symbol slot for the row's base is tried before the general one, and the break keeps
        // a location that matches on both from being added twice. Unlike a code, a symbol selects
        // all the locations that use it.
        for (const std::string& slot :
             {std::string(kSymbolSlot) + "_" + base, std::string(kSymbolSlot)}) {
          const auto it = std::find_if(data->slots.begin(), data->slots.end(),
                                       [&](const auto& s) { return s.first == slot; });
          if (it != data->slots.end() && Upper(zu::ValueToText(it->second)) == Upper(who)) {
            targets.push_back(&location);
            break;
          }
        }
      }
    }
    if (targets.empty()) {
      problem("location", Quoted(who) + " is no listed location, ZEL code or currency symbol");
    }
    // Problems are added in row order, so the last one tells whether this row has any. Such a row
    // sets no rate.
    if (result.problems.size() && result.problems.back().row == row_number) continue;

    for (const ListedLocation* location : targets) {
      const std::string object_name = CountryDataName(location->code);
      NamedObject* data = FindObject(result.database, object_name);
      if (!data) {
        problem("location",
                Quoted(location->name) + " has no country data object " + Quoted(object_name));
        // Just this target is passed over; the other locations of the row still get their rate.
        continue;
      }
      const std::string slot = kRateSlotPrefix + base;
      // The first row to set a rate keeps it: if rows 2 and 5 both reach the same object and base,
      // row 5 is reported and changes nothing there.
      if (auto [it, first] = row_of_slot.emplace(object_name + "\n" + slot, row_number); !first) {
        problem("location", "the rate " + slot + " of " + Quoted(location->name) +
                                " is also set in row " + std::to_string(it->second));
        continue;
      }
      const Value* present = FindSlot(data->slots, slot);
      // Recorded before PutSlot, which overwrites the value present points to. A rate equal to the
      // stored one is listed as well.
      result.changes.push_back({row_number, location->name, location->code, slot,
                                present ? zu::ValueToText(*present) : "", rate->number,
                                index.count(kSourceColumn) ? row[index[kSourceColumn]] : ""});
      PutSlot(data->slots, slot, Value::Number(rate->number));
    }
  }
  return result;
}

}  // namespace zel_relocdb
