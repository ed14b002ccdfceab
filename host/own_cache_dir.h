// Where a command writes the relocation database and the currency list.
//
// The data installed with the library (and a build's sample data) is shipped:
// it is read, never written. A command that writes without a chosen cache
// directory (--cache-dir, ZEL_SYSTEM_CACHE_DIR) writes the user's own one
// (OwnCacheDir(): $XDG_DATA_HOME/zel, else ~/.local/share/zel), made on first
// need with mode 0700; an edit of the database starts there from a copy of the
// shipped one. Once that copy exists, lookups and relocations read it.
#pragma once

#include <string>

#include "host/status.h"

namespace zu {

// The folder that a write goes to: the chosen cache directory (as it is:
// the caller makes it when it must), else the user's own, made (with its
// missing parents, mode 0700) when missing. kFailed, naming the folder, when
// there is none or it cannot be made.
Status WritableCacheDir(std::string& dir);

// REQUIRES: the lock of dir is held (host/cache_dir_lock.h).
// When no cache directory was chosen and dir holds no relocation database
// yet, copies the shipped one into it (staged: never half a copy) and says so
// once on standard error: "zel: using your own copy of the relocation database
// in DIR". Nothing to do (ok) when there is no shipped database either.
Status MakeOwnDatabaseCopy(const std::string& dir);

// The name of the relocation database store in a cache directory.
inline constexpr const char* kRelocationDatabaseName = "ZEL";

// The names of the objects in which the relocation database keeps its own
// history of edits (relocdb/database_history.h): they are not data, and the
// interchange export leaves them out.
inline constexpr const char* kDatabaseHistoryPrefix = "###___Database History ";

}  // namespace zu
