#include "host/platform/lock_table.h"

#include <windows.h>

#include "host/platform/file_identity.h"
#include "host/platform/process_id.h"

namespace zu {
namespace {

// Byte-range locks on Windows name no holder to other processes; the holder
// of a store's write lock names itself in an object of this name.
std::wstring NoteName(const std::string& path) {
  platform::FileStatus status;
  if (!platform::LookAt(path, platform::Links::kFollow, status)) return L"";
  return L"Local\\zel-write-lock-" + std::to_wstring(status.identity.device) + L"-" +
         std::to_wstring(status.identity.index);
}

}  // namespace

long WriteLockHolder(const std::string& path, const std::function<bool(const HeldLock&)>&) {
  const std::wstring name = NoteName(path);
  if (name.empty()) return 0;
  const HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
  if (mapping == nullptr) return 0;
  long pid = 0;
  if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(long))) {
    pid = *static_cast<const volatile long*>(view);
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
  return pid == platform::OwnProcessId() ? 0 : pid;
}

void WriteLockNote::Take(const std::string& path) {
  Release();
  const std::wstring name = NoteName(path);
  if (name.empty()) return;
  // A note the last holder has not closed yet is taken over: it then holds
  // this pid.
  const HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            sizeof(long), name.c_str());
  if (mapping == nullptr) return;
  void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(long));
  if (view == nullptr) {
    CloseHandle(mapping);
    return;
  }
  *static_cast<volatile long*>(view) = platform::OwnProcessId();
  UnmapViewOfFile(view);
  native_ = reinterpret_cast<std::intptr_t>(mapping);
}

void WriteLockNote::Release() {
  if (native_ != 0) CloseHandle(reinterpret_cast<HANDLE>(native_));
  native_ = 0;
}

}  // namespace zu
