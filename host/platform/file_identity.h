// What a path is, looked at without opening it for reading or writing.
//
// LookAt tells the kind of file a path names (with links followed or not:
// on Windows a reparse point, junction or symbolic link, counts as a link),
// who made it and its identity: device and inode on POSIX, the volume
// serial number and file index on Windows. Two paths name the same file
// when their identities are equal.
#pragma once

#include <string>

namespace zu::platform {

enum class FileKind {
  kRegular,
  kDirectory,
  kLink,
  kFifo,
  kCharDevice,
  kBlockDevice,
  kSocket,
  kOther
};

struct FileIdentity {
  unsigned long long device = 0, index = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileStatus {
  FileKind kind = FileKind::kOther;
  FileIdentity identity;
  // Made by this user (effective uid). Windows: always true, files there
  // carry an owner SID that folders of the user's own hold anyway.
  bool owned = false;
};

enum class Links { kFollow, kNoFollow };

// Fills status for path; false (LastErrorText, LastErrorWasNotFound) when it
// is not there or cannot be looked at, status then untouched.
bool LookAt(const std::string& path, Links links, FileStatus& status);

}  // namespace zu::platform
