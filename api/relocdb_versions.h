// The relocation database's history for the C interface and the tool: the
// entries as JSON, the cells of one entry, and taking the last edit back.
#pragma once

#include <string>
#include <vector>

#include "host/status.h"
#include "relocdb/database_history.h"

namespace zel_api {

// The entries newest first, as a JSON array of objects with the keys entry,
// when, who, command, cells (how many it changed), undoes (the entry an undo
// took back, or null) and undone.
std::string HistoryJson(const std::vector<zel_relocdb::HistoryEntry>& history);

// The cells entry number changed, as a JSON array of objects with the keys
// object, slot, before and after (the value's text, or null where there was
// none). kBadInput when the database has no such entry.
zu::Status DiffJson(const std::vector<zel_relocdb::HistoryEntry>& history, int number,
                    std::string& json);

// Takes back the newest edit of the database at store_path that is not taken
// back yet, recording the undo as an entry of its own; summary says what was
// taken back. kBadInput (nothing changed) when there is no such edit or an
// object the edit left was changed since; a failed write is kFailed.
// REQUIRES: the lock of store_path's folder is held.
zu::Status UndoLastEdit(const std::string& store_path, std::string& summary);

// UndoLastEdit of the database of the chosen cache directory (else the user's
// own), taking its lock for the whole edit.
zu::Status UndoRelocationDatabaseEdit(std::string& summary);

}  // namespace zel_api
