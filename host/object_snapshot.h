// A whole object database (such as the relocation database) read into memory,
// and written back as a new store that replaces the old one in one step.
//
// Tools that edit location data read the database, change the copy, check the
// result and only then write it: the write builds the new store beside the old
// one and renames it into place, so a reader sees either the old database or
// the new one, never a mixture, and a failed write leaves the old one as it was.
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
// (replaced). A failure when the store is missing (kBadInput), is not a store
// or cannot be read; objects is then left empty.
Status LoadObjectDatabase(const std::string& path, std::vector<NamedObject>& objects);

// Builds a new store holding exactly objects (names must be unique) and puts it
// in place of the store at path. A failure when the new store cannot be built
// or renamed: the store at path is then unchanged.
Status ReplaceObjectDatabase(const std::string& path, const std::vector<NamedObject>& objects);

}  // namespace zu
