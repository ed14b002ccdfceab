#include "host/platform/file_lock.h"

#include <windows.h>

#include <string>

#include "host/platform/file_identity.h"
#include "host/platform/windows/win_support.h"

namespace zu::platform {
namespace {

constexpr const char* kLockFileName = "/.zel-lock";
// The one byte locked: far past anything a file holds, so the lock never
// keeps another process from reading the file.
constexpr DWORD kLockedByteHigh = 0x7fffffff;

HANDLE Handle(const File& file) { return reinterpret_cast<HANDLE>(file.native()); }

}  // namespace

LockOutcome TryLockFile(File& file) {
  OVERLAPPED at{};
  at.OffsetHigh = kLockedByteHigh;
  if (LockFileEx(Handle(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
    return LockOutcome::kLocked;
  const DWORD error = GetLastError();
  Failed(error);
  return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? LockOutcome::kBusy
                                                                    : LockOutcome::kFailed;
}

FolderLock::~FolderLock() = default;  // closing the handle releases the lock

bool FolderLock::Open(const std::string& dir) {
  Close();
  FileStatus folder;
  if (!LookAt(dir, Links::kFollow, folder)) return false;
  if (folder.kind != FileKind::kDirectory) return Failed(ERROR_DIRECTORY);
  path_ = dir + kLockFileName;
  const std::wstring wide = Wide(path_);
  const HANDLE handle =
      CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Failed();
  file_.Adopt(reinterpret_cast<std::intptr_t>(handle));
  // A link planted under the lock file's name is refused, never locked through.
  FileStatus lock_file;
  if (!file_.Status(lock_file) || lock_file.kind != FileKind::kRegular) {
    file_.Close();
    return Failed(ERROR_CANT_ACCESS_FILE);
  }
  return true;
}

LockOutcome FolderLock::TryLock() {
  const LockOutcome outcome = TryLockFile(file_);
  if (outcome != LockOutcome::kLocked) return outcome;
  // Named for a waiter (FolderLockHolder), never written into the file: the
  // folder's files stay as they were. A note that fails leaves the lock held
  // all the same.
  holder_.Take(path_);
  return outcome;
}

void FolderLock::Close() {
  holder_.Release();
  file_.Close();
}

long FolderLockHolder(const std::string& dir) {
  return WriteLockHolder(dir + kLockFileName, [](const HeldLock&) { return true; });
}

void RemoveFolderLockFile(const std::string& dir) { RemoveFile(dir + kLockFileName); }

}  // namespace zu::platform
