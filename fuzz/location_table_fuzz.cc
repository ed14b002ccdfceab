// Fuzz target: the location table and the rates table, as a user edits them
// in a spreadsheet, applied to the shipped relocation database.
//
// Properties: every problem names a row between the header and one past the
// last line, and says what is wrong; a rates update lists errors only; a table
// that imports without errors gives a database whose own table, written and
// imported again, changes and adds nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/object_snapshot.h"
#include "relocdb/location_table.h"

namespace {

using zel_fuzz::Require;

zel_fuzz::Tally imported_tables{"location_table_fuzz", "tables imported without errors"};
zel_fuzz::Tally applied_rates{"location_table_fuzz", "rates tables applied without errors"};

const std::vector<zu::NamedObject>& SampleDatabase() {
  static const std::vector<zu::NamedObject> database = [] {
    std::vector<zu::NamedObject> objects;
    Require(zu::LoadObjectDatabase((zel_fuzz::SampleCacheDir() / "ZEL").string(), objects).ok);
    return objects;
  }();
  return database;
}

void RequireNamedProblems(const std::vector<zel_relocdb::TableProblem>& problems,
                          const std::string& text) {
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) +
                    static_cast<int>(std::count(text.begin(), text.end(), '\r')) + 1;
  for (const zel_relocdb::TableProblem& problem : problems) {
    Require(problem.row >= 0 && problem.row <= lines + 1);
    Require(!problem.what.empty());
  }
}

void ImportTable(const std::string& text) {
  const zel_relocdb::TableImport imported =
      zel_relocdb::ImportLocationTable(SampleDatabase(), text);
  RequireNamedProblems(imported.problems, text);
  if (imported.HasErrors()) return;
  ++imported_tables.count;
  std::vector<std::string> unread;
  const std::string own =
      zel_relocdb::WriteCsv(zel_relocdb::LocationTable(imported.database, unread));
  const zel_relocdb::TableImport again = zel_relocdb::ImportLocationTable(imported.database, own);
  Require(!again.HasErrors());
  Require(again.added.empty() && again.changed.empty());
}

void UpdateRates(const std::string& text) {
  const zel_relocdb::RatesUpdate update = zel_relocdb::UpdateRates(SampleDatabase(), text);
  RequireNamedProblems(update.problems, text);
  for (const zel_relocdb::TableProblem& problem : update.problems) Require(problem.error);
  if (update.problems.empty()) ++applied_rates.count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ImportTable(text);
  UpdateRates(text);
  return 0;
}
