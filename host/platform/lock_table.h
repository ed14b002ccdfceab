// The kernel's table of file locks, read to tell a waiting user which process
// holds what it waits for.
//
// Linux lists every lock in /proc/locks: its kind (FLOCK, POSIX, OFDLCK),
// mode, holder's pid, the file (device and inode) and the byte range.
// Windows keeps no such table: there a holder names itself while it holds a
// store's write lock (WriteLockNote), and the note is what is found.
#pragma once

#include <cstdint>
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
// Windows: the pid of the note on the file, wanted not asked.
long WriteLockHolder(const std::string& path, const std::function<bool(const HeldLock&)>& wanted);

// This process named as the holder of the write lock on the file at path,
// from Take until Release (or the note's end, or the process's). Linux:
// nothing (the kernel's table lists the lock itself). Windows: a named
// shared memory object, named after the file's identity, that holds the pid;
// the system removes it once no process has it open, a killed one included.
class WriteLockNote {
 public:
  WriteLockNote() = default;
  ~WriteLockNote() { Release(); }
  WriteLockNote(const WriteLockNote&) = delete;
  WriteLockNote& operator=(const WriteLockNote&) = delete;
  // Quiet: a note that cannot be made only leaves the holder unnamed.
  void Take(const std::string& path);
  void Release();

 private:
  std::intptr_t native_ = 0;
};

}  // namespace zu
