/*
 * Reads and replaces the relocation database and prepares its folder for an edit. The load and
 * save functions turn a failed zu::Status into false, with a message on stderr unless an interrupt
 * stopped the save. An edit calls DatabaseEdit::Begin first, which settles the path and, except on
 * a dry run, takes the lock that the object then holds for as long as it lives.
 */
#include "cli/database_edit.h"

#include <cstdio>
#include <filesystem>

#include "api/host_checks.h"
#include "host/interrupt.h"
#include "host/own_cache_dir.h"
#include "host/path_text.h"

namespace zel_cli {

bool LoadDatabaseAt(const std::string& path, std::vector<zu::NamedObject>& database,
                    bool missing_is_empty) {
  const zu::Status loaded = zu::LoadObjectDatabase(path, database);
  if (loaded.ok) return true;
  // Only kBadInput is taken to mean a database still to be made; with any other code the load
  // fails even when missing_is_empty is set.
  if (missing_is_empty && loaded.code == zu::StatusCode::kBadInput) return true;
  std::fprintf(stderr, "zel: relocation database %s %s\n", path.c_str(), loaded.error.c_str());
  return false;
}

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

bool DatabaseEdit::Begin() {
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
  // With an error_code argument a failure here does not throw.
  std::filesystem::create_directories(zu::PathOf(dir), made);
  lock_ = std::make_unique<zu::CacheDirLock>(dir, path_);
  if (!lock_->held()) {
    // An interrupt is told once, by main.
    if (!zu::InterruptSignal()) std::fprintf(stderr, "zel: %s\n", lock_->status().error.c_str());
    return false;
  }
  // Leftovers are removed, and the own copy is made, only under the lock: without it, this could
  // delete files that another running edit is still using.
  zu::RemoveEditLeftovers(path_);
  if (const zu::Status copied = zu::MakeOwnDatabaseCopy(dir); !copied.ok) {
    std::fprintf(stderr, "zel: %s; nothing was changed\n", copied.error.c_str());
    return false;
  }
  return true;
}

}  // namespace zel_cli
