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
#include "cli/library_calls.h"
#include "host/cache_dir_lock.h"
#include "host/interrupt.h"
#include "host/object_snapshot.h"
#include "host/own_cache_dir.h"
#include "host/path_text.h"
#include "relocdb/location_table.h"

namespace zel_cli {
namespace {

using zel_relocdb::TableProblem;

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

// Reads the relocation database at path; missing_is_empty: a database that
// does not exist yet reads as an empty one. Any other failure to open it
// (permissions, I/O, damage) is a failure: a database that is there but cannot
// be read is never taken for one still to be made. False, with a message.
bool LoadDatabaseAt(const std::string& path, std::vector<zu::NamedObject>& database,
                    bool missing_is_empty) {
  const zu::Status loaded = zu::LoadObjectDatabase(path, database);
  if (loaded.ok) return true;
  if (missing_is_empty && loaded.code == zu::StatusCode::kBadInput) return true;
  std::fprintf(stderr, "zel: relocation database %s %s\n", path.c_str(), loaded.error.c_str());
  return false;
}

// The relocation database that lookups and relocations read.
bool LoadDatabase(std::vector<zu::NamedObject>& database, bool missing_is_empty) {
  return LoadDatabaseAt(zel_api::RelocationDatabasePath(), database, missing_is_empty);
}

bool SaveDatabase(const std::string& path, const std::vector<zu::NamedObject>& database) {
  const zu::Status saved = zu::ReplaceObjectDatabase(path, database);
  if (saved.ok) return true;
  // A write an interrupt refused is told once, by main.
  if (zu::InterruptSignal()) return false;
  std::fprintf(stderr, "zel: relocation database %s: %s; it is unchanged\n", path.c_str(),
               saved.error.c_str());
  return false;
}

// One edit of the relocation database, from its read to its write: the folder
// it is in (the chosen cache directory, else the user's own, holding a copy of
// the shipped database), locked for the whole edit, with what killed edits
// left there removed. A dry run reads the database lookups read and takes no
// lock: it changes nothing.
class DatabaseEdit {
 public:
  explicit DatabaseEdit(bool dry_run) : dry_run_(dry_run) {}

  // False, with a message, when the edit cannot begin (exit status 1).
  bool Begin() {
    if (dry_run_) {
      path_ = zel_api::RelocationDatabasePath();
      return true;
    }
    std::string dir;
    if (const zu::Status writable = zu::WritableCacheDir(dir); !writable.ok) {
      std::fprintf(stderr, "zel: %s\n", writable.error.c_str());
      return false;
    }
    path_ = zu::TextOf(zu::PathOf(dir) / zu::kRelocationDatabaseName);
    // A chosen folder that is not there yet is made: import-table makes the
    // database when there is none.
    std::error_code made;
    std::filesystem::create_directories(zu::PathOf(dir), made);
    lock_ = std::make_unique<zu::CacheDirLock>(dir, path_);
    if (!lock_->held()) {
      // An interrupt is told once, by main.
      if (!zu::InterruptSignal()) std::fprintf(stderr, "zel: %s\n", lock_->status().error.c_str());
      return false;
    }
    zu::RemoveEditLeftovers(path_);
    if (const zu::Status copied = zu::MakeOwnDatabaseCopy(dir); !copied.ok) {
      std::fprintf(stderr, "zel: %s; nothing was changed\n", copied.error.c_str());
      return false;
    }
    return true;
  }
  const std::string& path() const { return path_; }
  bool dry_run() const { return dry_run_; }

 private:
  bool dry_run_;
  std::string path_;
  std::unique_ptr<zu::CacheDirLock> lock_;
};

// What a dry run adds to its summary line.
std::string DryRunNote(const DatabaseEdit& edit) {
  return edit.dry_run() ? " (dry run: the relocation database " + edit.path() + " is unchanged)"
                        : "";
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

int ImportTable(const std::string& file, bool dry_run) {
  std::string text;
  if (!ReadText(file, text)) return kUsageError;
  DatabaseEdit edit(dry_run);
  if (!edit.Begin()) return 1;
  std::vector<zu::NamedObject> database;
  if (!LoadDatabaseAt(edit.path(), database, true)) return kUsageError;
  const zel_relocdb::TableImport import = zel_relocdb::ImportLocationTable(database, text);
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
  if (!dry_run && !SaveDatabase(edit.path(), import.database)) return kUsageError;
  std::fprintf(stderr, "zel: %s: %zu location%s %s%s%s, %zu changed%s%s, %zu left alone%s\n",
               file.c_str(), import.added.size(), import.added.size() == 1 ? "" : "s",
               dry_run ? "to add" : "added", import.added.empty() ? "" : ": ",
               Names(import.added).c_str(), import.changed.size(),
               import.changed.empty() ? "" : ": ", Names(import.changed).c_str(),
               import.unchanged.size(), DryRunNote(edit).c_str());
  return 0;
}

int SetRates(const std::string& file, bool dry_run) {
  std::string text;
  if (!ReadText(file, text)) return kUsageError;
  DatabaseEdit edit(dry_run);
  if (!edit.Begin()) return 1;
  std::vector<zu::NamedObject> database;
  if (!LoadDatabaseAt(edit.path(), database, false)) return kUsageError;
  const zel_relocdb::RatesUpdate update = zel_relocdb::UpdateRates(database, text);
  for (const TableProblem& problem : update.problems) PrintProblem(file, problem);
  if (!update.problems.empty()) {
    std::fprintf(stderr, "zel: %s: %zu problem%s; the relocation database %s is unchanged\n",
                 file.c_str(), update.problems.size(), update.problems.size() == 1 ? "" : "s",
                 edit.path().c_str());
    return kUsageError;
  }
  if (!dry_run && !SaveDatabase(edit.path(), update.database)) return kUsageError;
  for (const zel_relocdb::RateChange& change : update.changes) {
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
  static bool import_dry_run = false;
  imp->add_option("FILE", import_file, "the CSV table, as export-table writes it")->required();
  imp->add_flag("--dry-run", import_dry_run,
                "check the table and say what would change; the database is left as it is");
  AddWaitOption(*imp);
  imp->callback([status] { *status = ImportTable(import_file, import_dry_run); });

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
  AddWaitOption(*rates);
  rates->callback([status] { *status = SetRates(rates_file, rates_dry_run); });
});

}  // namespace
}  // namespace zel_cli
