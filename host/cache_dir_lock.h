// The lock of a cache directory: every edit of the relocation database "ZEL"
// in it, and every rewrite of its currency list, holds it for its whole
// read-modify-write, so that an edit applied after another starts from the
// other's result.
//
// The lock is an exclusive flock on the directory itself (on Windows, a lock
// on a file in it: host/platform/file_lock.h). The store is
// replaced by a rename, so a lock on the store file would be a lock on the old
// inode, which the next edit no longer opens; the directory stays. Readers
// (relocations, lookups) take no lock: a rename gives them the old database or
// the new one, each committed whole.
//
// A process that finds the lock taken says so on standard error ("zel: PATH is
// in use by another edit (pid N); waiting...") and waits; when the wait runs
// out, held() is false and status() says it waited (kBusy).
#pragma once

#include <string>

#include "host/platform/file_lock.h"
#include "host/status.h"

namespace zu {

class CacheDirLock {
 public:
  // Locks dir; what names it in messages (the database path, the currency
  // list). wait_seconds below 0: RunWaitSeconds().
  CacheDirLock(const std::string& dir, const std::string& what, double wait_seconds = -1);
  ~CacheDirLock();
  CacheDirLock(const CacheDirLock&) = delete;
  CacheDirLock& operator=(const CacheDirLock&) = delete;

  bool held() const { return held_; }
  // ok when held; kBusy after the wait, kFailed when dir cannot be opened.
  const Status& status() const { return status_; }

 private:
  platform::FolderLock lock_;
  bool held_ = false;
  Status status_;
};

// The process holding the lock of the directory path (0: none or unknown), as
// the kernel lists it in /proc/locks (Windows: as the holder wrote it).
long FlockHolder(const std::string& path);

// REQUIRES: the lock of store_path's directory is held.
// Removes what killed edits of the store left beside it: staging folders
// (RemoveStaleStaging), and "NAME.edit-PID", "NAME.import-PID" and
// "NAME.tmpPID" files with their journals whose process is gone. Quiet: what
// cannot be removed stays for the next edit.
void RemoveEditLeftovers(const std::string& store_path);

}  // namespace zu
