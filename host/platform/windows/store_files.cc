/*
 * Makes SQLite's win32 file system open its files sharing deletion, so they can be replaced while
 * open, by swapping its CreateFileW for a wrapper.
 */
#include "host/platform/store_files.h"

#include <sqlite3.h>
#include <windows.h>

namespace zu::platform {
namespace {

HANDLE WINAPI CreateFileSharingDeletion(LPCWSTR name, DWORD access, DWORD share,
                                        LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                        DWORD flags, HANDLE template_file) {
  // An exclusive opening (share 0) is asked for on purpose and stays so.
  if (share != 0) share |= FILE_SHARE_DELETE;
  return CreateFileW(name, access, share, security, disposition, flags, template_file);
}

}  // namespace

void ShareStoreFilesForReplacement() {
  // The static runs this once per process. iVersion is tested before xSetSystemCall is touched, as
  // older versions of the structure lack that field.
  static const bool installed = [] {
    sqlite3_vfs* vfs = sqlite3_vfs_find("win32");
    if (vfs == nullptr || vfs->iVersion < 3 || vfs->xSetSystemCall == nullptr) return false;
    return vfs->xSetSystemCall(vfs, "CreateFileW",
                               reinterpret_cast<sqlite3_syscall_ptr>(&CreateFileSharingDeletion)) ==
           SQLITE_OK;
  }();
  (void)installed;
}

}  // namespace zu::platform
