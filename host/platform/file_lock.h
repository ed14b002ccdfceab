// Exclusive advisory locks that other processes of the tool honour, released
// when the holder closes them or dies.
//
// A file is locked whole: flock on POSIX; on Windows LockFileEx on one byte
// far past any content (Windows locks keep others from reading what they
// cover, and this byte covers nothing). A folder cannot be locked itself on
// Windows: there FolderLock locks the file ".zel-lock" in it (made when
// missing, never removed, never written) and names itself as its holder
// (host/platform/lock_table.h), so that a waiter can tell who holds it, as
// the kernel's lock table tells on Linux.
#pragma once

#include <string>

#include "host/platform/durable_file.h"
#include "host/platform/lock_table.h"

namespace zu::platform {

enum class LockOutcome { kLocked, kBusy, kFailed };

// Takes file's lock without waiting: kBusy when another holds it, kFailed
// (LastErrorText) when it cannot be taken at all.
LockOutcome TryLockFile(File& file);

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Opens what the lock of dir is taken on; false (LastErrorText) when dir
  // cannot be opened.
  bool Open(const std::string& dir);
  // As TryLockFile. REQUIRES: Open succeeded.
  LockOutcome TryLock();
  // Lets the lock go (as the destructor does).
  void Close();

 private:
  File file_;
  std::string path_;      // what file_ is (Windows: the lock file)
  WriteLockNote holder_;  // Windows: this process named while it holds the lock
};

// The pid of another process holding dir's FolderLock; 0 when none is known.
long FolderLockHolder(const std::string& dir);

// Removes the lock file a FolderLock made in dir (Windows; POSIX makes none),
// so that a folder made for something that failed can be removed again.
// Quiet. REQUIRES: no FolderLock of this process has dir open.
void RemoveFolderLockFile(const std::string& dir);

}  // namespace zu::platform
