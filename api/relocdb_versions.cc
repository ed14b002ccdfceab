/*
 * Renders a relocation database's edit history as JSON text and takes the newest edit back. The
 * two JSON functions work on entries the caller has already read and touch no store. An undo
 * starts in UndoRelocationDatabaseEdit, which finds the database and locks its folder, then passes
 * to UndoLastEdit, which loads the objects, rebuilds the data from before the edit and saves it as
 * one more edit.
 */
#include "api/relocdb_versions.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "host/cache_dir_lock.h"
#include "host/object_snapshot.h"
#include "host/own_cache_dir.h"
#include "host/path_text.h"
#include "host/value.h"

namespace zel_api {

using zel_relocdb::HistoryEntry;
using ordered_json = nlohmann::ordered_json;

namespace {

// The replace handler turns bytes that are not valid UTF-8 into the replacement character; the
// default handler would throw, and one bad byte in a command or value would lose the whole
// listing.
std::string Dumped(const ordered_json& value) {
  return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// An absent value becomes null, which keeps it apart from a value whose text is empty.
ordered_json SideJson(const std::optional<zu::Value>& value) {
  return value ? ordered_json(zu::ValueToText(*value)) : ordered_json(nullptr);
}

}  // namespace

std::string HistoryJson(const std::vector<HistoryEntry>& history) {
  // Numbers of the entries some later entry took back; an undoes of 0 marks an ordinary edit. With
  // entries 1, 2 and 3, where 3 undoes 2, the list runs 3 (undoes 2), 2 (undone true), 1 (undone
  // false).
  std::set<int> undone;
  for (const HistoryEntry& entry : history)
    if (entry.undoes) undone.insert(entry.undoes);
  ordered_json list = ordered_json::array();
  for (auto it = history.rbegin(); it != history.rend(); ++it) {
    ordered_json object;
    object["entry"] = it->number;
    object["when"] = it->when;
    object["who"] = it->who;
    object["command"] = it->command;
    object["cells"] = zel_relocdb::CellChanges(*it).size();
    object["undoes"] = it->undoes ? ordered_json(it->undoes) : ordered_json(nullptr);
    object["undone"] = undone.count(it->number) > 0;
    list.push_back(std::move(object));
  }
  return Dumped(list);
}

// Sets json only when the entry is found; on failure the caller's string keeps what it held.
zu::Status DiffJson(const std::vector<HistoryEntry>& history, int number, std::string& json) {
  for (const HistoryEntry& entry : history) {
    if (entry.number != number) continue;
    ordered_json list = ordered_json::array();
    for (const zel_relocdb::CellChange& change : zel_relocdb::CellChanges(entry)) {
      list.push_back({{"object", change.object},
                      {"slot", change.slot},
                      {"before", SideJson(change.before)},
                      {"after", SideJson(change.after)}});
    }
    json = Dumped(list);
    return {};
  }
  return zu::Status::Failure(zu::StatusCode::kBadInput,
                             "the relocation database has no history entry " +
                                 std::to_string(number) + " (it has " +
                                 std::to_string(history.size()) + ")");
}

zu::Status UndoLastEdit(const std::string& store_path, std::string& summary) {
  std::vector<zu::NamedObject> database;
  if (zu::Status loaded = zu::LoadObjectDatabase(store_path, database); !loaded.ok) return loaded;
  const std::vector<HistoryEntry> history = zel_relocdb::ReadHistory(database);
  const HistoryEntry* entry = zel_relocdb::EntryToUndo(history);
  if (!entry) {
    return zu::Status::Failure(zu::StatusCode::kBadInput, "the relocation database " + store_path +
                                                              " has no edit to take back");
  }
  std::vector<zu::NamedObject> restored;
  std::string changed;
  // The current data goes in so that a later change to the same object stops the undo here, before
  // anything is written; changed then names that object for the message.
  if (!zel_relocdb::DataBefore(*entry, zel_relocdb::DataOf(database), restored, changed)) {
    return zu::Status::Failure(zu::StatusCode::kBadInput,
                               changed + " was changed since history entry " +
                                   std::to_string(entry->number) + " (" + entry->command +
                                   "); the relocation database " + store_path + " is unchanged");
  }
  const std::size_t cells = zel_relocdb::CellChanges(*entry).size();
  // RecordEdit gets the database as loaded, not just its data, and the number of the entry being
  // undone.
  if (zu::Status saved = zu::ReplaceObjectDatabase(
          store_path, zel_relocdb::RecordEdit(database, restored, "relocdb undo", entry->number));
      !saved.ok)
    return saved;
  summary = "history entry " + std::to_string(entry->number) + " (" + entry->command +
            ") taken back; " + std::to_string(cells) + " cell" + (cells == 1 ? "" : "s") +
            " restored";
  return {};
}

zu::Status UndoRelocationDatabaseEdit(std::string& summary) {
  std::string dir;
  if (zu::Status writable = zu::WritableCacheDir(dir); !writable.ok) return writable;
  const std::string path = zu::TextOf(zu::PathOf(dir) / zu::kRelocationDatabaseName);
  // With an error code exists does not throw, and a path that cannot be examined counts as absent.
  std::error_code missing;
  if (!std::filesystem::exists(zu::PathOf(path), missing)) {
    return zu::Status::Failure(zu::StatusCode::kBadInput,
                               "the relocation database " + path + " has no edit to take back");
  }
  // Held until return, so the load and the replacement in UndoLastEdit see no other lock holder's
  // edit between them. Leftovers are cleared only under the lock, when no other holder can still
  // be using them.
  zu::CacheDirLock lock(dir, path);
  if (!lock.held()) return lock.status();
  zu::RemoveEditLeftovers(path);
  return UndoLastEdit(path, summary);
}

}  // namespace zel_api
