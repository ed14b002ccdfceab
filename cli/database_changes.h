// What an edit of the relocation database changes, as the tool prints it, and
// the edit's write with its history entry.
#pragma once

#include <string>
#include <vector>

#include "cli/database_edit.h"
#include "relocdb/database_history.h"

namespace zel_cli {

// One changed cell as a line: "GERMANY (49) SLOT: OLD -> NEW" for a country
// data object (every location of the code named), "OBJECT: SLOT: OLD -> NEW"
// for any other; "(none)" for a side without a value. data gives the names.
std::string CellLine(const std::vector<zu::NamedObject>& data,
                     const zel_relocdb::CellChange& change);

// The cells of changes that put back the value a later recorded edit
// replaced, each told on stderr as a warning with the date and user of that
// edit. The count of such cells.
std::size_t WarnPutBack(const std::string& file, const std::vector<zu::NamedObject>& database,
                        const std::vector<zel_relocdb::CellChange>& changes);

// Writes new_data in place of the database edit holds, with an entry for
// command in its history (sources: as RecordEdit takes them). False, with a
// message.
bool CommitEdit(const DatabaseEdit& edit, const std::vector<zu::NamedObject>& old_database,
                const std::vector<zu::NamedObject>& new_data, const std::string& command,
                const std::vector<std::string>& sources = {});

}  // namespace zel_cli
