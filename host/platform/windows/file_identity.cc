/*
 * Fills a FileStatus from an open handle: its kind and, for files and folders, the volume and
 * index that together identify it. LookAt opens a path just for this and passes the handle to
 * StatusOfHandle, which File::Status in durable_file.cc also uses.
 */
#include "host/platform/file_identity.h"

#include "host/platform/windows/handle_status.h"
#include "host/platform/windows/win_support.h"

namespace zu::platform {

bool StatusOfHandle(HANDLE handle, FileStatus& status) {
  FileStatus found;
  found.owned = true;
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_CHAR) {
    found.kind = FileKind::kCharDevice;
  } else if (type == FILE_TYPE_PIPE) {
    found.kind = FileKind::kFifo;
  } else {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) return Failed();
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
      found.kind = FileKind::kLink;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      found.kind = FileKind::kDirectory;
    else
      found.kind = FileKind::kRegular;
    // The 64-bit index comes in halves: high 2 and low 5 give 0x200000005. Devices and pipes leave
    // identity at its default.
    found.identity = {
        info.dwVolumeSerialNumber,
        (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  }
  // Written only on success, so a failure leaves the caller's status as it was.
  status = found;
  return true;
}

bool LookAt(const std::string& path, Links links, FileStatus& status) {
  const std::wstring wide = Wide(path);
  if (wide.empty()) return Failed(ERROR_INVALID_NAME);
  // Opened for its attributes only; a folder needs BACKUP_SEMANTICS, and
  // OPEN_REPARSE_POINT opens a link itself instead of what it leads to.
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
  if (links == Links::kNoFollow) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  const HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Failed();
  const bool ok = StatusOfHandle(handle, status);
  // Read before CloseHandle, which may overwrite it.
  const DWORD error = GetLastError();
  CloseHandle(handle);
  return ok || Failed(error);
}

}  // namespace zu::platform
