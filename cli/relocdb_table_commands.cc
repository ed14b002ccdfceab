// zel relocdb export-table FILE.csv, zel relocdb import-table FILE.csv,
// zel relocdb set-rates FILE.csv: the location data as a table.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "api/host_checks.h"
#include "cli/command.h"
#include "cli/library_calls.h"
#include "host/object_snapshot.h"
#include "relocdb/location_table.h"

namespace zel_cli {
namespace {

using zel_relocdb::TableProblem;

bool ReadText(const std::string& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "zel: %s: cannot be read\n", file.c_str());
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

// Reads the relocation database; missing_is_empty: a database that does not
// exist yet reads as an empty one. False, with a message, otherwise.
bool LoadDatabase(std::vector<zu::NamedObject>& database, bool missing_is_empty) {
  const std::string path = zel_api::RelocationDatabasePath();
  const zu::Status loaded = zu::LoadObjectDatabase(path, database);
  if (loaded.ok) return true;
  std::error_code fs_error;
  if (missing_is_empty && !std::filesystem::exists(path, fs_error)) return true;
  std::fprintf(stderr, "zel: relocation database %s %s\n", path.c_str(), loaded.error.c_str());
  return false;
}

bool SaveDatabase(const std::vector<zu::NamedObject>& database) {
  const std::string path = zel_api::RelocationDatabasePath();
  const zu::Status saved = zu::ReplaceObjectDatabase(path, database);
  if (saved.ok) return true;
  std::fprintf(stderr, "zel: relocation database %s: %s; it is unchanged\n", path.c_str(),
               saved.error.c_str());
  return false;
}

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
  if (int status = CheckOutputs({{"the table", file}}, "")) return status;
  std::vector<zu::NamedObject> database;
  if (!LoadDatabase(database, false)) return kUsageError;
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

int ImportTable(const std::string& file) {
  std::string text;
  if (!ReadText(file, text)) return kUsageError;
  std::vector<zu::NamedObject> database;
  if (!LoadDatabase(database, true)) return kUsageError;
  const zel_relocdb::TableImport import = zel_relocdb::ImportLocationTable(database, text);
  std::size_t errors = 0;
  for (const TableProblem& problem : import.problems) {
    PrintProblem(file, problem);
    if (problem.error) ++errors;
  }
  if (errors) {
    std::fprintf(stderr, "zel: %s: %zu problem%s; the relocation database %s is unchanged\n",
                 file.c_str(), errors, errors == 1 ? "" : "s",
                 zel_api::RelocationDatabasePath().c_str());
    return kUsageError;
  }
  if (!SaveDatabase(import.database)) return kUsageError;
  std::fprintf(stderr, "zel: %s: %zu location%s added%s%s, %zu changed%s%s, %zu left alone\n",
               file.c_str(), import.added.size(), import.added.size() == 1 ? "" : "s",
               import.added.empty() ? "" : ": ", Names(import.added).c_str(), import.changed.size(),
               import.changed.empty() ? "" : ": ", Names(import.changed).c_str(),
               import.unchanged.size());
  return 0;
}

int SetRates(const std::string& file) {
  std::string text;
  if (!ReadText(file, text)) return kUsageError;
  std::vector<zu::NamedObject> database;
  if (!LoadDatabase(database, false)) return kUsageError;
  const zel_relocdb::RatesUpdate update = zel_relocdb::UpdateRates(database, text);
  for (const TableProblem& problem : update.problems) PrintProblem(file, problem);
  if (!update.problems.empty()) {
    std::fprintf(stderr, "zel: %s: %zu problem%s; the relocation database %s is unchanged\n",
                 file.c_str(), update.problems.size(), update.problems.size() == 1 ? "" : "s",
                 zel_api::RelocationDatabasePath().c_str());
    return kUsageError;
  }
  if (!SaveDatabase(update.database)) return kUsageError;
  for (const zel_relocdb::RateChange& change : update.changes) {
    std::printf("%s (%s) %s: %s -> %s\n", change.location.c_str(), change.code.c_str(),
                change.slot.c_str(), change.before.empty() ? "(none)" : change.before.c_str(),
                zu::NumberToText(change.after).c_str());
  }
  std::fprintf(stderr, "zel: %s: %zu rate%s set\n", file.c_str(), update.changes.size(),
               update.changes.size() == 1 ? "" : "s");
  return 0;
}

const CommandRegistration relocdb_table_commands("22-relocdb-table", [](CLI::App& app,
                                                                        int* status) {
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
  static std::string import_file;
  imp->add_option("FILE", import_file, "the CSV table, as export-table writes it")->required();
  imp->callback([status] { *status = ImportTable(import_file); });

  auto* rates = relocdb->add_subcommand(
      "set-rates",
      "set currency conversion rates from a CSV table with the columns location (name, ZEL "
      "code or currency symbol), rate and base (country base); prints each old and new rate");
  static std::string rates_file;
  rates->add_option("FILE", rates_file, "the CSV table of rates")->required();
  rates->callback([status] { *status = SetRates(rates_file); });
});

}  // namespace
}  // namespace zel_cli
