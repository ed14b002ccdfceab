// zel relocdb export-table FILE.csv, zel relocdb import-table FILE.csv,
// zel relocdb set-rates FILE.csv: the location data as a table.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "api/host_checks.h"
#include "cli/command.h"
#include "cli/database_changes.h"
#include "cli/database_edit.h"
#include "cli/library_calls.h"
#include "host/cache_dir_lock.h"
#include "host/interrupt.h"
#include "host/object_snapshot.h"
#include "host/own_cache_dir.h"
#include "host/path_text.h"
#include "relocdb/location_table.h"
#include "relocdb/relocdb_check.h"

namespace zel_cli {
namespace {

using zel_relocdb::TableProblem;

// Has no special case for "-": unlike relocdb import, the table commands open it as a file name
// like any other.
bool ReadText(const std::string& file, std::string& text) {
  std::ifstream in(zu::PathOf(file), std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "zel: %s: cannot be read\n", file.c_str());
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

// What a dry run adds to its summary line.
std::string DryRunNote(const DatabaseEdit& edit) {
  // Begins with a blank so that it can follow the summary directly, and is empty for a real edit.
  return edit.dry_run() ? " (dry run: the relocation database " + edit.path() + " is unchanged)"
                        : "";
}

// Builds the place from the parts that are known. Row 4, location GERMANY and column rate give
// "row 4 (GERMANY), column rate: " before the message. A row of 0 means no row, and then the
// location is left out as well; with no column either, the message follows the file name directly.
void PrintProblem(const std::string& file, const TableProblem& problem) {
  std::string place;
  if (problem.row > 0) {
    place = "row " + std::to_string(problem.row);
    if (!problem.location.empty()) place += " (" + problem.location + ")";
  }
  if (!problem.column.empty()) place += (place.empty() ? "" : ", ") + ("column " + problem.column);
  std::fprintf(stderr, "zel: %s: %s%s%s%s\n", file.c_str(), place.c_str(),
               place.empty() ? "" : ": ", problem.error ? "" : "warning: ", problem.what.c_str());
}

std::string Names(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

int ExportTable(const std::string& file) {
  // Checked before the database is loaded, so that an output that is refused costs no work.
  if (int status = CheckOutputs({{"the table", file}}, "")) return status;
  std::vector<zu::NamedObject> database;
  if (!LoadDatabase(database, false)) return kUsageError;
  // LocationTable fills this with the slots that have no column in the table. They are reported
  // only once the file is written, and they do not change the exit status.
  std::vector<std::string> unread;
  const std::string csv = zel_relocdb::WriteCsv(zel_relocdb::LocationTable(database, unread));
  // Staged beside the file and renamed, so that a failed write leaves no half
  // table and a link planted anywhere on the way is never followed.
  std::string error;
  if (!WriteWholeFile("the table", file, csv, &error)) {
    std::fprintf(stderr, "zel: %s: cannot be written (%s)\n", file.c_str(), error.c_str());
    return kUsageError;
  }
  for (const std::string& slot : unread) {
    std::fprintf(stderr,
                 "zel: %s: the slot %s is read by no relocator and is not in the table "
                 "(import-table keeps it)\n",
                 file.c_str(), slot.c_str());
  }
  return 0;
}

// The cells an edit would put back: warned, and without --yes a real edit
// stops there (exit 1, nothing changed). A dry run warns and goes on.
bool RefusedPutBack(const std::string& file, const DatabaseEdit& edit,
                    const std::vector<zu::NamedObject>& database,
                    const std::vector<zel_relocdb::CellChange>& changes, bool yes) {
  // Called ahead of the test for --yes, so the warnings appear even when the user has agreed to
  // the change.
  const std::size_t put_back = WarnPutBack(file, database, changes);
  if (!put_back || yes || edit.dry_run()) return false;
  std::fprintf(stderr,
               "zel: %s: %zu cell%s would be put back to a value a later edit replaced; the "
               "relocation database %s is unchanged (--yes puts %s back)\n",
               file.c_str(), put_back, put_back == 1 ? "" : "s", edit.path().c_str(),
               put_back == 1 ? "it" : "them");
  return true;
}

// Nothing is written before CommitEdit: an unreadable file, a table error or a refused put-back
// returns earlier. A bad file, table or database gives the usage status; an edit that cannot begin
// or is refused for want of --yes gives 1.
int ImportTable(const std::string& file, bool dry_run, bool yes) {
  std::string text;
  if (!ReadText(file, text)) return kUsageError;
  // Begin must succeed before the path is used; the database is then loaded from edit.path(), the
  // same edit that CommitEdit is given.
  DatabaseEdit edit(dry_run);
  if (!edit.Begin()) return 1;
  std::vector<zu::NamedObject> database;
  // The last argument is true here and false in SetRates; of the two, import-table is the command
  // that may make a missing database.
  if (!LoadDatabaseAt(edit.path(), database, true)) return kUsageError;
  const std::vector<zu::NamedObject> data = zel_relocdb::DataOf(database);
  const zel_relocdb::TableImport import = zel_relocdb::ImportLocationTable(data, text);
  // Only errors are counted, so a table with nothing but warnings is still imported. All problems
  // are printed before stopping, so that the user can correct them in one go.
  std::size_t errors = 0;
  for (const TableProblem& problem : import.problems) {
    PrintProblem(file, problem);
    if (problem.error) ++errors;
  }
  if (errors) {
    std::fprintf(stderr, "zel: %s: %zu problem%s; the relocation database %s is unchanged\n",
                 file.c_str(), errors, errors == 1 ? "" : "s", edit.path().c_str());
    return kUsageError;
  }
  const std::vector<zel_relocdb::CellChange> changes =
      zel_relocdb::CellChanges(data, import.database);
  // Gets the database as loaded, which carries the edit history, while changes compares only the
  // DataOf part before and after.
  if (RefusedPutBack(file, edit, database, changes, yes)) return 1;
  if (dry_run) {
    // The lines are made against the new data, because a location that the table adds is not in
    // the old. A real import prints only the summary below.
    for (const zel_relocdb::CellChange& change : changes)
      std::printf("%s\n", CellLine(import.database, change).c_str());
  } else if (!CommitEdit(edit, database, import.database, "relocdb import-table " + file)) {
    return kUsageError;
  }
  // With two locations added, one changed and three untouched this reads "2 locations added: A, B,
  // 1 changed: C, 3 left alone". An empty list drops its colon too.
  std::fprintf(stderr, "zel: %s: %zu location%s %s%s%s, %zu changed%s%s, %zu left alone%s\n",
               file.c_str(), import.added.size(), import.added.size() == 1 ? "" : "s",
               dry_run ? "to add" : "added", import.added.empty() ? "" : ": ",
               Names(import.added).c_str(), import.changed.size(),
               import.changed.empty() ? "" : ": ", Names(import.changed).c_str(),
               import.unchanged.size(), DryRunNote(edit).c_str());
  return 0;
}

// Follows the steps of ImportTable, but prints every old and new rate in a real run as well as in
// a dry run.
int SetRates(const std::string& file, bool dry_run, bool yes) {
  std::string text;
  if (!ReadText(file, text)) return kUsageError;
  DatabaseEdit edit(dry_run);
  if (!edit.Begin()) return 1;
  std::vector<zu::NamedObject> database;
  if (!LoadDatabaseAt(edit.path(), database, false)) return kUsageError;
  const std::vector<zu::NamedObject> data = zel_relocdb::DataOf(database);
  const zel_relocdb::RatesUpdate update = zel_relocdb::UpdateRates(data, text);
  for (const TableProblem& problem : update.problems) PrintProblem(file, problem);
  // Stricter than ImportTable: any problem stops the update, even one that PrintProblem labels as
  // a warning.
  if (!update.problems.empty()) {
    std::fprintf(stderr, "zel: %s: %zu problem%s; the relocation database %s is unchanged\n",
                 file.c_str(), update.problems.size(), update.problems.size() == 1 ? "" : "s",
                 edit.path().c_str());
    return kUsageError;
  }
  if (RefusedPutBack(file, edit, database, zel_relocdb::CellChanges(data, update.database), yes))
    return 1;
  // One line for each changed rate that names a source, tied to its country data and slot.
  // CommitEdit gets them together with the edit; a dry run builds them but does not use them.
  std::vector<std::string> sources;
  for (const zel_relocdb::RateChange& change : update.changes) {
    if (!change.source.empty())
      sources.push_back(zel_relocdb::SourceLine(zel_relocdb::CountryDataName(change.code),
                                                change.slot, change.source));
  }
  // The commit comes before the rates are printed, so a failed write does not leave output that
  // claims they were set.
  if (!dry_run &&
      !CommitEdit(edit, database, update.database, "relocdb set-rates " + file, sources))
    return kUsageError;
  for (const zel_relocdb::RateChange& change : update.changes) {
    // The old rate is text and empty when the slot had none, shown as "(none)"; the new one is a
    // number and is turned into text here.
    std::printf("%s (%s) %s: %s -> %s\n", change.location.c_str(), change.code.c_str(),
                change.slot.c_str(), change.before.empty() ? "(none)" : change.before.c_str(),
                zu::NumberToText(change.after).c_str());
  }
  std::fprintf(stderr, "zel: %s: %zu rate%s %s%s\n", file.c_str(), update.changes.size(),
               update.changes.size() == 1 ? "" : "s", dry_run ? "to set" : "set",
               DryRunNote(edit).c_str());
  return 0;
}

const CommandRegistration relocdb_table_commands("22-relocdb-table", [](CLI::App& app,
                                                                        int* status) {
  // Throws unless the "relocdb" subcommand is already registered, so this registration depends on
  // that one having run.
  CLI::App* relocdb = app.get_subcommand("relocdb");

  auto* exp = relocdb->add_subcommand(
      "export-table", "write the locations as a CSV table: name, code, one column per slot");
  static std::string export_file;
  exp->add_option("FILE", export_file, "the CSV file to write")->required();
  exp->callback([status] { *status = ExportTable(export_file); });

  auto* imp = relocdb->add_subcommand(
      "import-table",
      "add or change the locations of a CSV table in the relocation database (made when "
      "missing); the whole table is checked first and nothing changes when it has a problem");
  // Each command has its own statics, since the options write into them during parsing and the
  // callback reads them afterwards. The two --dry-run and --yes pairs must not share variables.
  static std::string import_file;
  static bool import_dry_run = false;
  imp->add_option("FILE", import_file, "the CSV table, as export-table writes it")->required();
  imp->add_flag("--dry-run", import_dry_run,
                "check the table and say what would change; the database is left as it is");
  static bool import_yes = false;
  imp->add_flag("--yes", import_yes,
                "put back values that a later edit replaced (a table exported before that "
                "edit)");
  AddWaitOption(*imp);
  imp->callback([status] { *status = ImportTable(import_file, import_dry_run, import_yes); });

  auto* rates = relocdb->add_subcommand(
      "set-rates",
      "set currency conversion rates from a CSV table with the columns location (name, ZEL "
      "code or currency symbol), rate and base (country base); prints each old and new rate");
  static std::string rates_file;
  static bool rates_dry_run = false;
  rates->add_option("FILE", rates_file, "the CSV table of rates")->required();
  rates->add_flag("--dry-run", rates_dry_run,
                  "check the table and print each old and new rate; the database is left as it "
                  "is");
  static bool rates_yes = false;
  rates->add_flag("--yes", rates_yes, "put back rates that a later edit replaced");
  AddWaitOption(*rates);
  rates->callback([status] { *status = SetRates(rates_file, rates_dry_run, rates_yes); });
});

}  // namespace
}  // namespace zel_cli
