/*
 * Reads and writes files through Win32 handles and moves finished ones over others. Open picks the
 * system's flags for a mode from a table, and the handle then serves the read, write, flush and
 * status calls until Close. Paths go through Wide and failing codes through Failed, which keeps
 * them for the error texts. MoveIntoPlace tries a rename by handle first and falls back to a
 * retried MoveFileExW; ReplacesFilesHeldOpen tests that first way on two throwaway files in the
 * folder asked about.
 */
#include "host/platform/durable_file.h"

// windows.h first: ntsecapi.h needs its types.
#include <windows.h>
//
#include <ntsecapi.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "host/platform/process_id.h"
#include "host/platform/windows/handle_status.h"
#include "host/platform/windows/win_support.h"

namespace zu::platform {
namespace {

// Sharing deletion lets others rename or delete a file while it is open here; without it their
// attempt would fail with a sharing violation.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct OpenWay {
  FileMode mode;
  DWORD access, disposition, flags;
  bool refuse_link;  // a reparse point opened itself is refused, as O_NOFOLLOW does
};
constexpr OpenWay kOpenWays[] = {
    {FileMode::kRead, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, false},
    {FileMode::kReadNoFollow, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, true},
    {FileMode::kFlush, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
     true},
    // CREATE_NEW fails on any entry of the name, a link included: nothing is
    // followed.
    {FileMode::kCreate, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, false},
    {FileMode::kCreatePrivateLog, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
     false},
};

HANDLE Handle(std::intptr_t native) { return reinterpret_cast<HANDLE>(native); }

// How long a replacement waits for another process to let go of the target.
constexpr auto kReplaceWait = std::chrono::seconds(2);
constexpr auto kReplaceRetry = std::chrono::milliseconds(10);

// Renames from over to with POSIX semantics (Windows 10 1809 and later, on
// NTFS): a target that others hold open sharing deletion is replaced at once,
// as on POSIX, and they keep reading the old file. False where the system
// does not offer it.
bool RenameOverOpenFile(const std::wstring& from, const std::wstring& to) {
  constexpr DWORD kReplaceIfExists = 0x1, kPosixSemantics = 0x2;
  constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  // DELETE access is what a rename through a handle needs; opening the reparse point itself
  // renames a link, not what it leads to.
  const HANDLE source = CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (source == INVALID_HANDLE_VALUE) return false;
  const std::size_t name_bytes = to.size() * sizeof(wchar_t);
  // FILE_RENAME_INFO already ends in one wchar_t of name, so the sum leaves room to spare. The
  // length is in bytes and counts no terminator: a 10-character name gives 20.
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->Flags = kReplaceIfExists | kPosixSemantics;
  rename->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(rename->FileName, to.data(), name_bytes);
  const bool renamed = SetFileInformationByHandle(source, kFileRenameInfoEx, rename,
                                                  static_cast<DWORD>(buffer.size()));
  CloseHandle(source);
  return renamed;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Access denied counts too, as the system can report it for a target in use; a plain lack of
// rights gives the same code, so that failure is reported only after the full wait.
bool HeldByAnother(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
         error == ERROR_LOCK_VIOLATION;
}

}  // namespace

bool File::Open(const std::string& path, FileMode mode) {
  // A reused File drops its old handle first, so a failed Open leaves it closed.
  Close();
  const std::wstring wide = Wide(path);
  if (wide.empty()) return Failed(ERROR_INVALID_NAME);
  for (const OpenWay& way : kOpenWays) {
    if (way.mode != mode) continue;
    HANDLE handle = CreateFileW(wide.c_str(), way.access, kShareAll, nullptr, way.disposition,
                                way.flags, nullptr);
    // A folder opens for reading only with BACKUP_SEMANTICS; opened so, it is
    // told as a folder by Status, as POSIX opens one, instead of as a file
    // that refused access.
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED &&
        way.access == GENERIC_READ && IsFolder(wide))
      handle = CreateFileW(wide.c_str(), way.access, kShareAll, nullptr, way.disposition,
                           way.flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Failed();
    native_ = reinterpret_cast<std::intptr_t>(handle);
    FileStatus status;
    // The link is opened itself and looked at through its own handle, so the name cannot be
    // swapped between check and use. Failed comes last so that its code is the one kept, even
    // where Status saved another.
    if (way.refuse_link && (!Status(status) || status.kind == FileKind::kLink)) {
      Close();
      return Failed(ERROR_CANT_ACCESS_FILE);
    }
    return true;
  }
  return Failed(ERROR_INVALID_PARAMETER);
}

bool File::is_open() const { return native_ != -1; }

void File::Close() {
  if (native_ != -1) CloseHandle(Handle(native_));
  native_ = -1;
}

long long File::ReadAt(void* buffer, std::size_t size, unsigned long long offset) {
  // The offset travels in two halves: 0x100000005 becomes OffsetHigh 1 and Offset 5. On a handle
  // opened without overlapped mode the read also moves the file position, from which WriteAll
  // writes.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  // At most 256 MiB per call, as the count must fit a DWORD; a caller may get fewer bytes than it
  // asked for.
  const DWORD wanted = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
  DWORD got = 0;
  if (ReadFile(Handle(native_), buffer, wanted, &got, &at)) return got;
  if (GetLastError() == ERROR_HANDLE_EOF) return 0;
  Failed();
  return -1;
}

bool File::ReadAll(std::string& text) {
  text.clear();
  char buffer[1 << 16];
  while (true) {
    // The text's length doubles as the next offset, so short reads need no extra count. On a
    // failure the part already read stays in text.
    const long long n = ReadAt(buffer, sizeof buffer, text.size());
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

bool File::WriteAll(std::string_view text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const std::size_t left = text.size() - written;
    const DWORD chunk = left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(left);
    DWORD n = 0;
    if (!WriteFile(Handle(native_), text.data() + written, chunk, &n, nullptr)) return Failed();
    // A write that succeeds with nothing written would otherwise loop for ever.
    if (n == 0) return Failed(ERROR_WRITE_FAULT);
    written += n;
  }
  return true;
}

bool File::Flush() { return FlushFileBuffers(Handle(native_)) || Failed(); }
bool File::FlushData() { return Flush(); }
void File::StartFlush() {}

bool File::Status(FileStatus& status) { return StatusOfHandle(Handle(native_), status); }

bool MoveIntoPlace(const std::string& from, const std::string& to) {
  const std::wstring wide_from = Wide(from), wide_to = Wide(to);
  if (wide_from.empty() || wide_to.empty()) return Failed(ERROR_INVALID_NAME);
  if (RenameOverOpenFile(wide_from, wide_to)) return true;
  // The deadline is tested only after a failed try, so at least one move is made; 2 s in steps of
  // 10 ms allow about 200 at most.
  const auto deadline = std::chrono::steady_clock::now() + kReplaceWait;
  while (!MoveFileExW(wide_from.c_str(), wide_to.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    if (!HeldByAnother(error) || std::chrono::steady_clock::now() >= deadline) return Failed(error);
    std::this_thread::sleep_for(kReplaceRetry);
  }
  return true;
}

// The probe's files: ".zel-rename-probe-PID-RANDOM-source" and "-target".
constexpr std::string_view kProbePrefix = ".zel-rename-probe-";

// Any failure on the way, a name clash included, counts as no.
bool ReplacesFilesHeldOpen(const std::string& dir) {
  unsigned char random[8];
  if (!RandomBytes(random, sizeof random)) return false;
  std::string stem =
      dir + "\\" + std::string(kProbePrefix) + std::to_string(GetCurrentProcessId()) + "-";
  // 16 divides 256, so each digit is equally likely; a byte 0x2f gives 15 and so 'f'.
  for (const unsigned char byte : random) stem += "0123456789abcdef"[byte % 16];
  const std::wstring target = Wide(stem + "-target"), source = Wide(stem + "-source");
  if (target.empty() || source.empty()) return false;
  const auto make = [](const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  const HANDLE held = make(target);
  if (held == INVALID_HANDLE_VALUE) return false;
  bool replaced = false;
  const HANDLE staged = make(source);
  if (staged != INVALID_HANDLE_VALUE) {
    CloseHandle(staged);
    replaced = RenameOverOpenFile(source, target);
    if (!replaced) DeleteFileW(source.c_str());
  }
  // The handle must stay open until the rename has been tried, or the probe would test nothing.
  CloseHandle(held);
  DeleteFileW(target.c_str());
  return replaced;
}

void RemoveProbesOfEndedProcesses(const std::string& dir) {
  std::error_code error;
  std::filesystem::directory_iterator entry(std::filesystem::path(Wide(dir)), error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const std::wstring wide_name = entry->path().filename().wstring();
    const std::string name(wide_name.begin(), wide_name.end());  // the probe's names are ASCII
    if (name.rfind(kProbePrefix, 0) != 0) continue;
    const std::string rest = name.substr(kProbePrefix.size());
    // strtol stops at the dash: "1234-0a..." gives 1234. A name without a number gives 0 and is
    // left alone, as are the files of processes still running.
    const long pid = std::strtol(rest.c_str(), nullptr, 10);
    if (pid <= 0 || !ProcessIsGone(pid)) continue;
    DeleteFileW(entry->path().c_str());
  }
}

bool RemoveFile(const std::string& path) {
  const std::wstring wide = Wide(path);
  if (wide.empty()) return Failed(ERROR_INVALID_NAME);
  return DeleteFileW(wide.c_str()) || Failed();
}

bool SyncFolder(const std::string&) { return true; }

MadeFolder MakePrivateFolder(const std::string& path) {
  const std::wstring wide = Wide(path);
  if (wide.empty()) {
    Failed(ERROR_INVALID_NAME);
    return MadeFolder::kFailed;
  }
  if (CreateDirectoryW(wide.c_str(), nullptr)) return MadeFolder::kMade;
  const DWORD error = GetLastError();
  Failed(error);
  // kExists says only that the name is taken: the system gives this code for a file as well as for
  // a folder.
  return error == ERROR_ALREADY_EXISTS ? MadeFolder::kExists : MadeFolder::kFailed;
}

bool CopyInSystem(File&, File&) { return false; }

bool CopyPermissions(File&, File&) { return true; }

bool RandomBytes(unsigned char* bytes, std::size_t size) {
  return RtlGenRandom(bytes, static_cast<ULONG>(size)) || Failed();
}

}  // namespace zu::platform
