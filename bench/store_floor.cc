/*
 * Moves a project's stored objects between its two store files and memory. Reading and writing
 * both go through OpenProject, which attaches the flat file to the connection of STD, so one batch
 * begun on STD spans the writes to both. Both public functions end in CloseAll on success and on
 * failure, so no handle outlives a call.
 */
#include "bench/store_floor.h"

namespace zel_bench {
namespace {

constexpr zu::ObjectClass kClasses[] = {zu::ObjectClass::kRecord, zu::ObjectClass::kItemSet,
                                        zu::ObjectClass::kEntry, zu::ObjectClass::kArea,
                                        zu::ObjectClass::kObject};

bool ReadStore(const std::shared_ptr<zu::StoreFile>& store, std::vector<StoredObject>& objects,
               std::string& error) {
  // Content passed in from an earlier read is replaced, not added to.
  objects.clear();
  for (zu::ObjectClass cls : kClasses) {
    for (auto& [type, name] : store->Objects(cls)) {
      StoredObject object{cls, type, name, {}};
      const std::int64_t id = store->FindObject(cls, type, name);
      // An id of 0 means the object was not found. On failure the objects read so far stay in the
      // vector, so callers must go by the return value.
      if (id == 0 || !store->LoadFields(id, object.fields)) {
        error = store->path() + ": " + store->last_error();
        return false;
      }
      objects.push_back(std::move(object));
    }
  }
  return true;
}

bool WriteStore(const std::shared_ptr<zu::StoreFile>& store,
                const std::vector<StoredObject>& objects, std::string& error) {
  for (const StoredObject& object : objects) {
    // Objects already in the store but absent from the list are left alone; nothing is deleted
    // here.
    const std::int64_t id = store->EnsureObject(object.cls, object.type, object.name);
    if (id == 0 || !store->SaveFields(id, object.fields)) {
      error = store->path() + ": " + store->last_error();
      return false;
    }
  }
  return true;
}

// The project's two files on one connection, as a relocation run opens them.
bool OpenProject(const std::string& dir, std::shared_ptr<zu::StoreFile>& std_store,
                 std::shared_ptr<zu::StoreFile>& flat_file, std::string& error) {
  std_store = zu::StoreFile::Open(dir + "/STD", false);
  if (!std_store) {
    error = dir + "/STD: not a store";
    return false;
  }
  // Needs the open STD store to attach to. When this fails flat_file is null, so the message has
  // to come from std_store.
  flat_file = zu::StoreFile::AttachTo(std_store, dir + "/INDEXING.DAT");
  if (!flat_file) {
    error = dir + "/INDEXING.DAT: " + std_store->last_error();
    return false;
  }
  return true;
}

}  // namespace

bool ReadProject(const std::string& dir, ProjectContent& content, std::string& error) {
  std::shared_ptr<zu::StoreFile> std_store, flat_file;
  // The chain stops at the first failure, so error describes that one and a later step cannot
  // overwrite it.
  const bool ok = OpenProject(dir, std_store, flat_file, error) &&
                  ReadStore(std_store, content.std_store, error) &&
                  ReadStore(flat_file, content.flat_file, error);
  zu::StoreFile::CloseAll();
  return ok;
}

bool WriteProjectOnce(const std::string& dir, const ProjectContent& content, std::string& error) {
  std::shared_ptr<zu::StoreFile> std_store, flat_file;
  bool ok = OpenProject(dir, std_store, flat_file, error);
  if (ok && !std_store->BeginBatch()) {
    error = dir + ": " + std_store->last_error();
    ok = false;
  }
  // Neither file is written unless the batch was opened, and a failure in the flat file also
  // undoes what was written to STD.
  ok = ok && WriteStore(std_store, content.std_store, error) &&
       WriteStore(flat_file, content.flat_file, error);
  if (ok && !std_store->CommitBatch()) {
    error = dir + ": " + std_store->last_error();
    ok = false;
  }
  // std_store is null when STD itself did not open. The error text was taken before this point, so
  // the rollback cannot change it.
  if (!ok && std_store) std_store->RollbackBatch();
  zu::StoreFile::CloseAll();
  return ok;
}

}  // namespace zel_bench
