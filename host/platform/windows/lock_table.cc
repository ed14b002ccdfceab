#include "host/platform/lock_table.h"

namespace zu {

// Windows keeps no table of byte-range locks that another process can read:
// who holds a store's lock is not known there.
long WriteLockHolder(const std::string&, const std::function<bool(const HeldLock&)>&) { return 0; }

}  // namespace zu
