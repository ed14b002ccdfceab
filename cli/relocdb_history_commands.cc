// zel relocdb history, zel relocdb diff N, zel relocdb undo: the edits the
// relocation database records of itself, what each changed, and taking the
// last one back.
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "api/relocdb_versions.h"
#include "cli/command.h"
#include "cli/database_changes.h"
#include "cli/database_edit.h"
#include "cli/library_calls.h"
#include "cli/option_values.h"
#include "relocdb/database_history.h"
#include "relocdb/location_table.h"

namespace zel_cli {
namespace {

using zel_relocdb::HistoryEntry;

// The columns of the listing, in order: heading (table and CSV) and JSON key.
constexpr const char* kColumns[] = {"entry", "when", "who", "command", "cells", "undoes", "undone"};

using Row = std::vector<std::string>;  // in the order of kColumns

// Walks the history backwards to list the last entry first. With an entry 5 whose undoes is 4, the
// row of 5 shows "4" under undoes and the row of 4 shows "yes" under undone.
std::vector<Row> Rows(const std::vector<HistoryEntry>& history) {
  // An entry does not say that it was taken back; only the entry that did so names it. The numbers
  // are therefore collected before any row is built. An undoes of 0 means that the entry takes
  // nothing back.
  std::set<int> undone;
  for (const HistoryEntry& entry : history)
    if (entry.undoes) undone.insert(entry.undoes);
  std::vector<Row> rows;
  for (auto it = history.rbegin(); it != history.rend(); ++it) {
    // The cells must follow the order of kColumns, since Table and the CSV put its headings over
    // them by position.
    rows.push_back({std::to_string(it->number), it->when, it->who, it->command,
                    std::to_string(zel_relocdb::CellChanges(*it).size()),
                    it->undoes ? std::to_string(it->undoes) : "",
                    undone.count(it->number) ? "yes" : ""});
  }
  return rows;
}

// Each column is as wide as its longest cell or heading, plus two blanks. For "12" under "entry"
// with a width of 5, 5 - 2 + 2 = 5 blanks follow. A row may not have more cells than kColumns, or
// widths is read past its end.
std::string Table(const std::vector<Row>& rows) {
  std::vector<std::size_t> widths;
  for (const char* column : kColumns) widths.push_back(std::string(column).size());
  for (const Row& row : rows)
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  std::string text;
  const auto line = [&](const std::vector<std::string>& cells) {
    std::string out;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      out += cells[i];
      // The last cell is not padded, but an empty one leaves the padding of the cell before it at
      // the end of the line, which the loop below strips.
      if (i + 1 < cells.size()) out += std::string(widths[i] - cells[i].size() + 2, ' ');
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    text += out + "\n";
  };
  line(std::vector<std::string>(std::begin(kColumns), std::end(kColumns)));
  for (const Row& row : rows) line(row);
  return text;
}

bool LoadForReading(std::vector<zu::NamedObject>& database) {
  return LoadDatabase(database, false);
}

int History(const std::string& format) {
  std::vector<zu::NamedObject> database;
  if (!LoadForReading(database)) return kUsageError;
  const std::vector<HistoryEntry> history = zel_relocdb::ReadHistory(database);
  const std::vector<Row> rows = Rows(history);
  if (format == "json") {
    // Made from the entries themselves, not from the text rows that the table and the CSV share.
    std::fputs(zel_api::HistoryJson(history).c_str(), stdout);
  } else if (format == "csv") {
    std::vector<std::vector<std::string>> table{
        std::vector<std::string>(std::begin(kColumns), std::end(kColumns))};
    for (const Row& row : rows) table.push_back(row);
    std::fputs(zel_relocdb::WriteCsv(table).c_str(), stdout);
  } else {
    std::fputs(Table(rows).c_str(), stdout);
  }
  return 0;
}

// Finds the entry by its own number, not by its position in the history.
int Diff(int number) {
  std::vector<zu::NamedObject> database;
  if (!LoadForReading(database)) return kUsageError;
  const std::vector<HistoryEntry> history = zel_relocdb::ReadHistory(database);
  for (const HistoryEntry& entry : history) {
    if (entry.number != number) continue;
    // This is the data as it stands now, not as it stood at entry N; the old and new values come
    // from the entry's own changes.
    const std::vector<zu::NamedObject> data = zel_relocdb::DataOf(database);
    for (const zel_relocdb::CellChange& change : zel_relocdb::CellChanges(entry))
      std::printf("%s\n", CellLine(data, change).c_str());
    return 0;
  }
  std::fprintf(stderr, "zel: the relocation database has no history entry %d (it has %zu)\n",
               number, history.size());
  return kUsageError;
}

int Undo() {
  // The argument is the dry-run switch: an undo is always a real edit.
  DatabaseEdit edit(false);
  if (!edit.Begin()) return 1;
  std::string summary;
  const zu::Status undone = zel_api::UndoLastEdit(edit.path(), summary);
  if (!undone.ok) {
    std::fprintf(stderr, "zel: %s\n", undone.error.c_str());
    // Exit status 1 is for an undo refused as bad input, as for an edit that could not begin;
    // other failures give the usage status.
    return undone.code == zu::StatusCode::kBadInput ? 1 : kUsageError;
  }
  std::fprintf(stderr, "zel: %s\n", summary.c_str());
  return 0;
}

const CommandRegistration relocdb_history_commands("23-relocdb-history", [](CLI::App& app,
                                                                            int* status) {
  CLI::App* relocdb = app.get_subcommand("relocdb");

  auto* history =
      relocdb->add_subcommand("history", "list the edits of the relocation database, newest first");
  // This initial value is what History gets without --format; default_str below only sets the
  // default that the help shows, so the two must agree.
  static std::string format = "table";
  history->add_option("--format", format, "output format")
      ->transform(ChoiceSpellings())
      ->check(CLI::IsMember({"table", "csv", "json"}))
      ->default_str("table");
  history->callback([status] { *status = History(format); });

  auto* diff = relocdb->add_subcommand(
      "diff", "print every cell that history entry N changed: old -> new per location and slot");
  static int number = 0;
  // PositiveNumber turns away 0 and negative numbers while parsing, so Diff never searches for
  // them.
  diff->add_option("N", number, "the history entry")->required()->check(CLI::PositiveNumber);
  diff->callback([status] { *status = Diff(number); });

  auto* undo = relocdb->add_subcommand(
      "undo",
      "take back the last edit of the relocation database that is not taken back yet: every "
      "object it changed as it was before, or nothing when one was changed since");
  AddWaitOption(*undo);
  undo->callback([status] { *status = Undo(); });
});

}  // namespace
}  // namespace zel_cli
