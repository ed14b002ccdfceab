#include "host/object_snapshot.h"

#include <unistd.h>

#include <filesystem>
#include <set>

#include "host/store_file.h"

namespace zu {
namespace {

void RemoveQuietly(const std::string& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
  std::filesystem::remove(path + "-journal", error);
}

}  // namespace

bool LoadObjectDatabase(const std::string& path, std::vector<NamedObject>& objects,
                        std::string& error) {
  objects.clear();
  std::error_code fs_error;
  if (!std::filesystem::exists(path, fs_error)) {
    error = "does not exist";
    return false;
  }
  auto store = StoreFile::Open(path, false);
  if (!store) {
    error = "cannot be opened as a store";
    return false;
  }
  for (const auto& [type, name] : store->Objects(ObjectClass::kObject)) {
    NamedObject object{name, {}};
    if (!store->LoadFields(store->FindObject(ObjectClass::kObject, type, name), object.slots)) {
      error = "cannot be read: " + store->last_error();
      objects.clear();
      return false;
    }
    objects.push_back(std::move(object));
  }
  return true;
}

bool ReplaceObjectDatabase(const std::string& path, const std::vector<NamedObject>& objects,
                           std::string& error) {
  // Beside the old store, under a name of this process, as an import does.
  const std::string stage = path + ".edit-" + std::to_string(getpid());
  // A database built from nothing may be the first thing in its folder.
  std::error_code dir_error;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, dir_error);
  {
    auto store = StoreFile::CreateFresh(stage);
    if (!store || !store->BeginBatch()) {
      error = "cannot create the new store " + stage;
      RemoveQuietly(stage);
      return false;
    }
    std::set<std::string> names;
    for (const NamedObject& object : objects) {
      if (!names.insert(object.name).second) {
        error = "the object \"" + object.name + "\" is given twice";
        store->RollbackBatch();
        RemoveQuietly(stage);
        return false;
      }
      const std::int64_t id = store->EnsureObject(ObjectClass::kObject, 0, object.name);
      if (id == 0 || !store->SaveFields(id, object.slots)) {
        error = "cannot write the new store: " + store->last_error();
        store->RollbackBatch();
        RemoveQuietly(stage);
        return false;
      }
    }
    if (!store->CommitBatch()) {
      error = "cannot write the new store: " + store->last_error();
      RemoveQuietly(stage);
      return false;
    }
  }
  StoreFile::Forget(path);
  std::error_code fs_error;
  std::filesystem::rename(stage, path, fs_error);
  if (fs_error) {
    error = "cannot replace the store: " + fs_error.message();
    RemoveQuietly(stage);
    return false;
  }
  return true;
}

}  // namespace zu
