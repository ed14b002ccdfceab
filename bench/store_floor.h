// The floor of relocation's cost: writing a project's records into its two
// store files ("STD" and the flat file "INDEXING.DAT") once each, in one
// transaction over both files, as a relocation run commits them, with the
// store's own code.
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

struct ProjectContent {
  std::vector<StoredObject> std_store;  // "STD"
  std::vector<StoredObject> flat_file;  // "INDEXING.DAT"
};

// Every object of every class of the project's stores in dir, with its fields.
// false with error set when either file is not a store.
bool ReadProject(const std::string& dir, ProjectContent& content, std::string& error);

// Writes each object's fields into the project's stores in dir (creating the
// objects they lack), all in one transaction. false with error set when a store
// refused; the files are then as they were. Drops the process's handles on the
// files when done.
bool WriteProjectOnce(const std::string& dir, const ProjectContent& content, std::string& error);

}  // namespace zel_bench
