// The floor of relocation's cost: writing a project's records into its store
// once each, in one transaction per store file, with the store's own code.
#pragma once

#include <string>
#include <vector>

#include "host/store_file.h"

namespace zel_bench {

struct StoredObject {
  zu::ObjectClass cls;
  int type;
  std::string name;
  std::vector<zu::Field> fields;
};

// Every object of every class of the store file at path, with its fields.
// false with error set when the file is not a store.
bool ReadStore(const std::string& path, std::vector<StoredObject>& objects, std::string& error);

// Writes each object's fields into the store file at path (creating objects it
// lacks), all in one transaction. false with error set when the store refused;
// the file is then as it was.
bool WriteStoreOnce(const std::string& path, const std::vector<StoredObject>& objects,
                    std::string& error);

}  // namespace zel_bench
