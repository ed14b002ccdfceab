// Reading, locking and writing the relocation database for the commands that
// edit it (relocdb import-table, set-rates, undo): one edit holds the lock of
// the database's folder from its read to its write.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/cache_dir_lock.h"
#include "host/object_snapshot.h"

namespace zel_cli {

// Reads the relocation database at path; missing_is_empty: a database that
// does not exist yet reads as an empty one. Any other failure to open it
// (permissions, I/O, damage) is a failure: a database that is there but cannot
// be read is never taken for one still to be made. False, with a message.
bool LoadDatabaseAt(const std::string& path, std::vector<zu::NamedObject>& database,
                    bool missing_is_empty);

// The relocation database that lookups and relocations read.
bool LoadDatabase(std::vector<zu::NamedObject>& database, bool missing_is_empty);

// Puts database in place of the store at path; false, with a message.
bool SaveDatabase(const std::string& path, const std::vector<zu::NamedObject>& database);

// One edit of the relocation database, from its read to its write: the folder
// it is in (the chosen cache directory, else the user's own, holding a copy of
// the shipped database), locked for the whole edit, with what killed edits
// left there removed. A dry run reads the database lookups read and takes no
// lock: it changes nothing.
class DatabaseEdit {
 public:
  explicit DatabaseEdit(bool dry_run) : dry_run_(dry_run) {}

  // False, with a message, when the edit cannot begin (exit status 1).
  bool Begin();
  const std::string& path() const { return path_; }
  bool dry_run() const { return dry_run_; }

 private:
  bool dry_run_;
  std::string path_;
  std::unique_ptr<zu::CacheDirLock> lock_;
};

}  // namespace zel_cli
