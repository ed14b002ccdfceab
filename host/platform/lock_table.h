// The kernel's table of file locks, read to tell a waiting user which process
// holds what it waits for.
//
// Linux lists every lock in /proc/locks: its kind (FLOCK, POSIX, OFDLCK),
// mode, holder's pid, the file (device and inode) and the byte range. Where
// the table cannot be read (another system; on Windows none exists), nothing
// is found.
#pragma once

#include <functional>
#include <string>

namespace zu {

// One write lock of the table.
struct HeldLock {
  std::string kind;              // "FLOCK", "POSIX", "OFDLCK"
  long pid = 0;                  // the holder
  unsigned long long first = 0;  // the range's first byte
};

// The pid of a process other than this one that holds a write lock on the
// file at path for which wanted is true; 0 when none is found (or path cannot
// be looked at). Waiters are passed over.
long WriteLockHolder(const std::string& path, const std::function<bool(const HeldLock&)>& wanted);

}  // namespace zu
