/*
 * Counts store writes, swap steps, placing steps and SQLite file changes, and kills the process,
 * throws or reports a failure when a count reaches the number set in the environment. The first
 * half serves callers that announce their steps through the functions of zu::fault. The second
 * half is an SQLite VFS that forwards calls to the default one and counts on the way. It takes
 * effect only for databases opened after InstallFileSwitch has registered it. The counters are
 * process-wide, so the numbers run across all stores together.
 */
#include "host/fault_switch.h"

#if ZEL_FAULT_SWITCHES

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/platform/self_kill.h"
#include "host/platform/system_error.h"

namespace zu::fault {
namespace {

// 0 when the variable is missing or not a positive count.
long long Count(const char* variable) {
  const char* text = std::getenv(variable);
  if (text == nullptr) return 0;
  char* end = nullptr;
  const long long count = std::strtoll(text, &end, 10);
  // The whole text must be a number: "5" gives 5, while "5x" stops at the x and gives 0, as do ""
  // and "-3". A result of 0 switches the fault off, because the counters are incremented before
  // they are compared and so start at 1.
  return (end != text && *end == '\0' && count > 0) ? count : 0;
}

struct Switches {
  long long abort_after = Count("ZEL_FAULT_ABORT_AFTER_COMMITS");
  long long fail_write = Count("ZEL_FAULT_FAIL_WRITE");
  long long attempted = 0;  // writes begun
  long long done = 0;       // writes that succeeded
};

// The function-local static reads both variables on the first call; changing them later in the
// same process has no effect.
Switches& State() {
  static Switches switches;
  return switches;
}

// ZEL_FAULT_THROW_IN_RUN: counts the writes begun while it is set, from the
// last throw on.
void ThrowAtWrite() {
  static long long writes = 0;
  const char* text = std::getenv("ZEL_FAULT_THROW_IN_RUN");
  if (text == nullptr) {
    writes = 0;
    return;
  }
  const std::string value = text;
  const std::string alloc_prefix = "bad_alloc:";
  const bool alloc = value.rfind(alloc_prefix, 0) == 0;
  // "bad_alloc:3" skips the ten characters of the prefix and gives 3; a plain "3" is read from its
  // start. Text without a number gives 0, which the count never equals, so nothing is thrown.
  const long long at = std::atoll(value.c_str() + (alloc ? alloc_prefix.size() : 0));
  if (++writes != at) return;
  writes = 0;  // the next call under the switch counts again
  if (alloc) throw std::bad_alloc();
  throw std::runtime_error("fault switch ZEL_FAULT_THROW_IN_RUN: store write " +
                           std::to_string(at) + " threw");
}

}  // namespace

bool FailThisWrite() {
  // Runs before the attempt is counted, so a write that throws here does not use up a number of
  // ZEL_FAULT_FAIL_WRITE.
  ThrowAtWrite();
  Switches& s = State();
  return ++s.attempted == s.fail_write;
}

void NoteWrite() {
  Switches& s = State();
  // Counts successes apart from attempts: if the second of three writes fails, the third attempt
  // is the second one done.
  if (++s.done == s.abort_after) zu::platform::KillOwnProcess();
}

// This counter and the one in NotePlacingStep are separate, so swap steps never shift the number
// of a placing step. Each limit is read once, at the first call.
void NoteSwapStep() {
  static const long long kill_at = Count("ZEL_FAULT_KILL_AT_SWAP");
  static long long steps = 0;
  if (++steps == kill_at) zu::platform::KillOwnProcess();
}

void NotePlacingStep() {
  static const long long kill_at = Count("ZEL_FAULT_KILL_AFTER_COMMIT");
  static long long steps = 0;
  if (++steps == kill_at) zu::platform::KillOwnProcess();
}

}  // namespace zu::fault

// ---- ZEL_FAULT_KILL_AT_IO: a file-system layer in front of SQLite's own ----

#include <sqlite3.h>

namespace zu::fault {
namespace {

sqlite3_vfs* g_base_vfs = nullptr;
long long g_io_kill_at = 0;
long long g_io_count = 0;
long long g_dir_sync_eio_at = 0;
long long g_dir_sync_count = 0;
std::string g_open_eio_name;     // ZEL_FAULT_OPEN_EIO
bool g_open_eio_failed = false;  // the last open was failed by it

void CountFileChange() {
  // The callers count before they forward, so the Nth change itself is not carried out when the
  // process dies.
  if (++g_io_count == g_io_kill_at) zu::platform::KillOwnProcess();
}

// A file of the layer: its methods pass every call to the file of the base
// layer, which lives right behind it in the same allocation.
struct CountingFile {
  // Must stay the first member: SQLite holds a pointer to it, and Of casts that pointer back to
  // the whole CountingFile.
  sqlite3_file base;
  sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
CountingFile* Of(sqlite3_file* file) { return reinterpret_cast<CountingFile*>(file); }

int Close(sqlite3_file* f) { return Of(f)->Real()->pMethods->xClose(Of(f)->Real()); }
int Read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
  return Of(f)->Real()->pMethods->xRead(Of(f)->Real(), data, amount, offset);
}
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  CountFileChange();
  return Of(f)->Real()->pMethods->xWrite(Of(f)->Real(), data, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  CountFileChange();
  return Of(f)->Real()->pMethods->xTruncate(Of(f)->Real(), size);
}
int Sync(sqlite3_file* f, int flags) {
  CountFileChange();
  return Of(f)->Real()->pMethods->xSync(Of(f)->Real(), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Of(f)->Real()->pMethods->xFileSize(Of(f)->Real(), size);
}
int Lock(sqlite3_file* f, int level) {
  return Of(f)->Real()->pMethods->xLock(Of(f)->Real(), level);
}
int Unlock(sqlite3_file* f, int level) {
  return Of(f)->Real()->pMethods->xUnlock(Of(f)->Real(), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Of(f)->Real()->pMethods->xCheckReservedLock(Of(f)->Real(), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Of(f)->Real()->pMethods->xFileControl(Of(f)->Real(), op, arg);
}
int SectorSize(sqlite3_file* f) { return Of(f)->Real()->pMethods->xSectorSize(Of(f)->Real()); }
int DeviceCharacteristics(sqlite3_file* f) {
  return Of(f)->Real()->pMethods->xDeviceCharacteristics(Of(f)->Real());
}

// Version 1 of the methods: no shared memory, so no WAL, which the stores
// never use.
const sqlite3_io_methods kCountingMethods = {1,
                                             Close,
                                             Read,
                                             Write,
                                             Truncate,
                                             Sync,
                                             FileSize,
                                             Lock,
                                             Unlock,
                                             CheckReservedLock,
                                             FileControl,
                                             SectorSize,
                                             DeviceCharacteristics,
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             nullptr};

// True when name is a main store file that ZEL_FAULT_OPEN_EIO names.
bool OpenFailsWithEio(const char* name, int flags) {
  // Only main database files qualify; journals and temporary files open normally even if their
  // name matches.
  if (g_open_eio_name.empty() || name == nullptr || !(flags & SQLITE_OPEN_MAIN_DB)) return false;
  // The file's own name: after the last '/', or the system's own separator.
  const char separators[] = {'/', static_cast<char>(std::filesystem::path::preferred_separator),
                             '\0'};
  const std::string_view path(name);
  const std::size_t last = path.find_last_of(separators);
  // For "/p/STD" the last separator is at 2, so "STD" is compared; a path without a separator is
  // compared whole.
  return g_open_eio_name == (last == std::string_view::npos ? path : path.substr(last + 1));
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  CountingFile* counting = Of(file);
  // SQLite calls xClose only on a file whose pMethods is set, so a failed open must leave it null.
  counting->base.pMethods = nullptr;
  // Set anew at each open, so that GetLastError does not report the injected error for a later,
  // genuine failure.
  g_open_eio_failed = OpenFailsWithEio(name, flags);
  if (g_open_eio_failed) {
    // As the system's own layer reports an open(2) that failed.
    errno = EIO;
    return SQLITE_CANTOPEN;
  }
  const int rc = g_base_vfs->xOpen(g_base_vfs, name, counting->Real(), flags, out_flags);
  // Follows the base file's pMethods and not rc: a base layer may set them even when its open
  // fails, and SQLite must then still close that file.
  if (counting->Real()->pMethods != nullptr) counting->base.pMethods = &kCountingMethods;
  return rc;
}
int Delete(sqlite3_vfs*, const char* name, int sync_dir) {
  CountFileChange();
  const int rc = g_base_vfs->xDelete(g_base_vfs, name, sync_dir);
  // The order of the tests matters: only deletions that succeeded and asked for a directory sync
  // are counted. When the error is returned, the file is already gone.
  if (rc == SQLITE_OK && (sync_dir & 1) && ++g_dir_sync_count == g_dir_sync_eio_at)
    return SQLITE_IOERR_DIR_FSYNC;
  return rc;
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_base_vfs->xAccess(g_base_vfs, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return g_base_vfs->xFullPathname(g_base_vfs, name, size, out);
}
int Randomness(sqlite3_vfs*, int size, char* out) {
  return g_base_vfs->xRandomness(g_base_vfs, size, out);
}
int Sleep(sqlite3_vfs*, int microseconds) { return g_base_vfs->xSleep(g_base_vfs, microseconds); }
int CurrentTime(sqlite3_vfs*, double* now) { return g_base_vfs->xCurrentTime(g_base_vfs, now); }
int GetLastError(sqlite3_vfs*, int size, char* out) {
  if (g_open_eio_failed) return zu::platform::IoErrorCode();
  return g_base_vfs->xGetLastError ? g_base_vfs->xGetLastError(g_base_vfs, size, out) : 0;
}

}  // namespace

void InstallFileSwitch() {
  // Initializing a static makes the setup run once, even if several threads call at the same time.
  static const bool installed = [] {
    g_io_kill_at = Count("ZEL_FAULT_KILL_AT_IO");
    g_dir_sync_eio_at = Count("ZEL_FAULT_DIR_SYNC_EIO");
    if (const char* name = std::getenv("ZEL_FAULT_OPEN_EIO")) g_open_eio_name = name;
    // With none of the three switches set, nothing is registered and SQLite keeps its own layer.
    if (g_io_kill_at == 0 && g_dir_sync_eio_at == 0 && g_open_eio_name.empty()) return false;
    // Has to come before the registration below; afterwards the default would be this layer, and
    // its calls would forward to themselves.
    g_base_vfs = sqlite3_vfs_find(nullptr);
    if (g_base_vfs == nullptr) return false;
    // Static because SQLite keeps the pointer after registration.
    static sqlite3_vfs layer = {};
    layer.iVersion = 1;
    // SQLite allocates this many bytes per file, which makes room for the base layer's file that
    // Real() finds behind ours. If ours takes 8 bytes and the base file 120, it asks for 128.
    layer.szOsFile = static_cast<int>(sizeof(CountingFile)) + g_base_vfs->szOsFile;
    layer.mxPathname = g_base_vfs->mxPathname;
    layer.zName = "zel-fault-counting";
    layer.xOpen = Open;
    layer.xDelete = Delete;
    layer.xAccess = Access;
    layer.xFullPathname = FullPathname;
    layer.xDlOpen = nullptr;
    layer.xDlError = nullptr;
    layer.xDlSym = nullptr;
    layer.xDlClose = nullptr;
    layer.xRandomness = Randomness;
    layer.xSleep = Sleep;
    layer.xCurrentTime = CurrentTime;
    layer.xGetLastError = GetLastError;
    // The 1 makes the layer the default, so opens that name no VFS go through it.
    return sqlite3_vfs_register(&layer, 1) == SQLITE_OK;
  }();
  (void)installed;
}

}  // namespace zu::fault

#endif  // ZEL_FAULT_SWITCHES
