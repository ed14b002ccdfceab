// An open file, and the steps that make what is written to it durable and
// put it in place.
//
// A File is opened by path (UTF-8; the wide API on Windows) and closed when
// it goes. Created files are exclusive and never follow a link (a reparse
// point on Windows): an existing entry of the name fails the creation.
// On Windows every file is opened sharing read, write and delete, so that a
// file another process holds open can still be read, renamed and removed as
// on POSIX.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/platform/file_identity.h"

namespace zu::platform {

enum class FileMode {
  kRead,             // an existing file, links followed; never waits (a FIFO opens at once)
  kReadNoFollow,     // an existing file that is not a link
  kFlush,            // an existing file that is not a link, opened so that Flush works
  kCreate,           // a new file for writing, mode 0644
  kCreatePrivateLog  // a new file for appending, mode 0600
};

class File {
 public:
  File() = default;
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // False (LastErrorText) when path cannot be opened or created so.
  bool Open(const std::string& path, FileMode mode);
  bool is_open() const;
  void Close();
  // Takes over an open descriptor (POSIX) or HANDLE (Windows), closed with
  // the File.
  void Adopt(std::intptr_t native) {
    Close();
    native_ = native;
  }

  // Up to size bytes from offset; the count read (0 at the end), -1 on failure.
  long long ReadAt(void* buffer, std::size_t size, unsigned long long offset);
  // The whole file, from its start; false on a read failure.
  bool ReadAll(std::string& text);
  // All of text at the end (appending) or the current position; false when it
  // did not reach the file in full.
  bool WriteAll(std::string_view text);
  // Waits until what was written (Flush: with the file's metadata) is on the
  // disk: fsync/fdatasync, FlushFileBuffers on Windows (which needs kFlush or
  // a created file).
  bool Flush();
  bool FlushData();
  // Hands what was written to the disk without waiting (Linux only; elsewhere
  // nothing).
  void StartFlush();
  // What the open file is (fstat / GetFileInformationByHandle).
  bool Status(FileStatus& status);

  // The descriptor (POSIX) or HANDLE (Windows), for host/platform/file_lock.h.
  std::intptr_t native() const { return native_; }

 private:
  std::intptr_t native_ = -1;
};

// Gives to (a file just created, still empty) the whole content of from
// inside the system, without passing it through the process: a clone that
// shares from's blocks until either is written where the file system offers
// one (FICLONE on Linux), else the kernel's own copy (copy_file_range).
// false when neither is there (Windows, another system), or when it failed:
// the caller then copies the bytes itself into a file made anew.
bool CopyInSystem(File& from, File& to);

// Gives to the permissions of from (POSIX mode bits), so that a copy that
// replaces a file is as private as the file was. Windows: nothing to do (a
// new file takes its folder's security, as the one it replaces did).
bool CopyPermissions(File& from, File& to);

// Renames from over to, atomically: an entry at to (a link included) is
// replaced, never followed. Windows: first a rename with POSIX semantics,
// which replaces a target others hold open sharing deletion (the stores are
// opened so: host/platform/store_files.h); where the system has none (before
// Windows 10 1809, not NTFS, Wine), MoveFileExW with REPLACE_EXISTING and
// WRITE_THROUGH, which cannot replace an open target: while one is held open
// (a reader, an editor, a scan) it is retried for up to two seconds, then
// fails with that reason, to left as it was.
bool MoveIntoPlace(const std::string& from, const std::string& to);

// Whether MoveIntoPlace into the folder dir replaces a target that is held
// open (the holders keep reading the old file) rather than waiting for it to
// be let go: always on POSIX; on Windows where the rename with POSIX
// semantics works on dir's volume, found by trying it on two files of its
// own in dir, removed again.
bool ReplacesFilesHeldOpen(const std::string& dir);
// Removes from dir the files of ReplacesFilesHeldOpen that a process killed
// while trying left there (their names carry its process id). Nothing on
// POSIX, which tries nothing.
void RemoveProbesOfEndedProcesses(const std::string& dir);

// Removes the file (or link) at path; false (LastErrorWasNotFound) when it
// could not.
bool RemoveFile(const std::string& path);

// Makes the entries of dir (a rename or removal in it) durable. Windows has
// no such call (NTFS journals its directories itself): true there without
// doing anything.
bool SyncFolder(const std::string& dir);

enum class MadeFolder { kMade, kExists, kFailed };
// Makes the folder path, private to this user: mode 0700 on POSIX; on
// Windows a folder with the default security of its parent (a user's own
// folders grant only that user, the system and administrators; a shared
// parent's inherited entries apply).
MadeFolder MakePrivateFolder(const std::string& path);

// Fills bytes with unpredictable bytes; false when the system gave none.
bool RandomBytes(unsigned char* bytes, std::size_t size);

}  // namespace zu::platform
