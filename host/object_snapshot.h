// A whole object database (such as the relocation database) read into memory,
// and written back as a new store that replaces the old one in one step.
//
// Tools that edit location data read the database, change the copy, check the
// result and only then write it: the write builds the new store in a private
// staging folder beside the old one (host/staged_output.h) and renames it into
// place, so a reader sees either the old database or the new one, never a
// mixture, and a failed write leaves the old one as it was. The caller holds
// the lock of the database's folder (host/cache_dir_lock.h) from the read to
// the write, so that no other edit comes in between.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/status.h"
#include "host/value.h"

namespace zu {

// One named object of an object database, its slots in store order.
struct NamedObject {
  std::string name;
  std::vector<std::pair<std::string, Value>> slots;
};

// Reads every named object of the store at path, in store order, into objects
// (replaced). kBadInput ("does not exist") only when there is no file at path;
// any other failure to open it (permissions, I/O, not a store) is kDamaged or
// kFailed, so that it is never taken for a database still to be made. objects
// is then left empty.
Status LoadObjectDatabase(const std::string& path, std::vector<NamedObject>& objects);

// Builds a new store holding exactly objects (names must be unique) and puts it
// in place of the store at path. A failure when the new store cannot be built
// or renamed: the store at path is then unchanged.
Status ReplaceObjectDatabase(const std::string& path, const std::vector<NamedObject>& objects);

}  // namespace zu
