/*
 * Puts changed cells of the relocation database into words, compares them with the recorded
 * history and writes an edit. CellLine makes the text of one change, and WarnPutBack uses it to
 * warn of cells that would return to the value their newest recorded change replaced. CommitEdit
 * has RecordEdit build the database to store and passes it to SaveDatabase. It takes the path from
 * the DatabaseEdit, whose Begin must have succeeded first.
 */
#include "cli/database_changes.h"

#include <cstdio>
#include <map>
#include <utility>

#include "host/value.h"
#include "relocdb/relocdb.h"

namespace zel_cli {

using zel_relocdb::CellChange;
using zel_relocdb::HistoryEntry;

namespace {

std::string SideText(const std::optional<zu::Value>& value) {
  return value ? zu::ValueToText(*value) : "(none)";
}

}  // namespace

std::string CellLine(const std::vector<zu::NamedObject>& data, const CellChange& change) {
  std::string where = change.object + ":";
  // Searching backward from position 0 can match only at the start, so this tests for a prefix.
  if (change.object.rfind(kCountryDataPrefix, 0) == 0) {
    const std::string code = change.object.substr(std::string(kCountryDataPrefix).size());
    std::string names;
    for (const zu::NamedObject& object : data) {
      if (object.name != kLocationSymbolsObject) continue;
      for (const auto& [name, value] : object.slots) {
        // The code is text cut from the object's name, so the number is compared in its text form.
        // Two symbols with the number 49 give "A, B (49)".
        if (value.kind == zu::ValueKind::kNumber && zu::NumberToText(value.number) == code)
          names += (names.empty() ? "" : ", ") + name;
      }
    }
    where = (names.empty() ? change.object : names + " (" + code + ")");
  }
  return where + " " + change.slot + ": " + SideText(change.before) + " -> " +
         SideText(change.after);
}

std::size_t WarnPutBack(const std::string& file, const std::vector<zu::NamedObject>& database,
                        const std::vector<CellChange>& changes) {
  // Must outlive last, which keeps pointers to these entries.
  const std::vector<HistoryEntry> history = zel_relocdb::ReadHistory(database);
  // The newest recorded change of each cell, read once.
  std::map<std::pair<std::string, std::string>, std::pair<const HistoryEntry*, CellChange>> last;
  for (const HistoryEntry& entry : history) {
    for (CellChange& change : zel_relocdb::CellChanges(entry)) {
      // The key is copied out first, because the next statement moves change away. A later entry
      // replaces an earlier one under the same key, so this relies on the history running from
      // oldest to newest.
      auto key = std::make_pair(change.object, change.slot);
      last.insert_or_assign(std::move(key), std::make_pair(&entry, std::move(change)));
    }
  }
  const std::vector<zu::NamedObject> data = zel_relocdb::DataOf(database);
  std::size_t count = 0;
  for (const CellChange& change : changes) {
    const auto found = last.find({change.object, change.slot});
    if (found == last.end()) continue;
    // With 1.1 -> 1.2 recorded, an edit 1.2 -> 1.1 is warned about, but 1.2 -> 1.3 is not.
    const auto& [entry, recorded] = found->second;
    // The cell still holds what that edit set, and the edit now would give it
    // back what that edit replaced.
    if (recorded.after != change.before || recorded.before != change.after) continue;
    std::fprintf(stderr, "zel: %s: warning: %s, set on %s by %s\n", file.c_str(),
                 CellLine(data, change).c_str(), entry->when.c_str(), entry->who.c_str());
    ++count;
  }
  return count;
}

// Does not look at edit.dry_run(), so a caller must not come here on a dry run, which holds no
// lock.
bool CommitEdit(const DatabaseEdit& edit, const std::vector<zu::NamedObject>& old_database,
                const std::vector<zu::NamedObject>& new_data, const std::string& command,
                const std::vector<std::string>& sources) {
  return SaveDatabase(edit.path(),
                      zel_relocdb::RecordEdit(old_database, new_data, command, 0, sources));
}

}  // namespace zel_cli
