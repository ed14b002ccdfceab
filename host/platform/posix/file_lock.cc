#include "host/platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "host/platform/lock_table.h"

namespace zu::platform {

LockOutcome TryLockFile(File& file) {
  if (::flock(static_cast<int>(file.native()), LOCK_EX | LOCK_NB) == 0) return LockOutcome::kLocked;
  return errno == EWOULDBLOCK || errno == EINTR ? LockOutcome::kBusy : LockOutcome::kFailed;
}

FolderLock::~FolderLock() = default;  // closing releases the flock

bool FolderLock::Open(const std::string& dir) {
  // A folder is opened as a file would not be: File's modes are for files.
  file_.Close();
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  file_.Adopt(fd);
  return true;
}

LockOutcome FolderLock::TryLock() { return TryLockFile(file_); }

void FolderLock::Close() { file_.Close(); }

long FolderLockHolder(const std::string& dir) {
  return WriteLockHolder(dir, [](const HeldLock& lock) { return lock.kind == "FLOCK"; });
}

void RemoveFolderLockFile(const std::string&) {}

}  // namespace zu::platform
