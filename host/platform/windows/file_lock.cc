#include "host/platform/file_lock.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include "host/platform/file_identity.h"
#include "host/platform/process_id.h"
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
  file_.Close();
  FileStatus folder;
  if (!LookAt(dir, Links::kFollow, folder)) return false;
  if (folder.kind != FileKind::kDirectory) return Failed(ERROR_DIRECTORY);
  const std::wstring wide = Wide(dir + kLockFileName);
  const HANDLE handle =
      CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Failed();
  file_.Adopt(reinterpret_cast<std::intptr_t>(handle));
  // A link planted under the lock file's name is not written through.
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
  // The holder's pid, for a waiter to name (FolderLockHolder); what fails
  // here leaves the lock held all the same.
  const HANDLE handle = Handle(file_);
  LARGE_INTEGER start{};
  if (SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) {
    file_.WriteAll(std::to_string(OwnProcessId()) + "\n");
    SetEndOfFile(handle);
  }
  return outcome;
}

void FolderLock::Close() { file_.Close(); }

long FolderLockHolder(const std::string& dir) {
  File file;
  if (!file.Open(dir + kLockFileName, FileMode::kReadNoFollow)) return 0;
  char text[32] = {};
  if (file.ReadAt(text, sizeof text - 1, 0) <= 0) return 0;
  const long pid = std::strtol(text, nullptr, 10);
  return pid == OwnProcessId() ? 0 : pid;
}

void RemoveFolderLockFile(const std::string& dir) { RemoveFile(dir + kLockFileName); }

}  // namespace zu::platform
