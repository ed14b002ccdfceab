/*
 * Finds the process holding a write lock on a file by scanning /proc/locks for the file's device
 * and inode. The first match that wanted accepts gives the pid; an unreadable table yields 0, like
 * no match.
 */
#include "host/platform/lock_table.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zu {

long WriteLockHolder(const std::string& path, const std::function<bool(const HeldLock&)>& wanted) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  // The table names a file by its device as major:minor in hex, and its inode.
  char device[64];
  // Device 8:1 with inode 1234 becomes "08:01:1234"; only the device numbers are hexadecimal.
  std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(info.st_dev), minor(info.st_dev),
                static_cast<unsigned long long>(info.st_ino));
  std::ifstream locks("/proc/locks");
  std::string line;
  const long self = static_cast<long>(::getpid());
  while (std::getline(locks, line)) {
    if (line.find("->") != std::string::npos) continue;  // a waiter, not a holder
    std::istringstream fields(line);
    std::string id, advisory, mode, file, start, end;
    HeldLock lock;
    // The range's end is read as text because it can be the word EOF.
    if (!(fields >> id >> lock.kind >> advisory >> mode >> lock.pid >> file >> start >> end))
      continue;
    if (mode != "WRITE" || file != device || lock.pid == self) continue;
    lock.first = std::strtoull(start.c_str(), nullptr, 10);
    if (wanted(lock)) return lock.pid;
  }
  return 0;
}

void WriteLockNote::Take(const std::string&) {}
void WriteLockNote::Release() {}

}  // namespace zu
