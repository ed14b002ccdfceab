/*
 * Loads the objects of a store into a list in memory, and writes such a list back as a complete
 * replacement. The write fills a stage file beside the target in one batch, commits it, and only
 * then renames it over the target. A failure on the way removes the stage file and returns before
 * the target has been replaced.
 */
#include "host/object_snapshot.h"

#include <unistd.h>

#include <filesystem>
#include <set>

#include "host/store_file.h"

namespace zu {
namespace {

void RemoveQuietly(const std::string& path) {
  // The error_code overloads keep a failed removal from throwing, so the caller still returns the
  // status of the first failure.
  std::error_code error;
  std::filesystem::remove(path, error);
  std::filesystem::remove(path + "-journal", error);
}

}  // namespace

Status LoadObjectDatabase(const std::string& path, std::vector<NamedObject>& objects) {
  objects.clear();
  std::error_code fs_error;
  if (!std::filesystem::exists(path, fs_error)) {
    return Status::Failure(StatusCode::kBadInput, "does not exist");
  }
  auto store = StoreFile::Open(path, false);
  if (!store) {
    return Status::Failure(StatusCode::kDamaged, "cannot be opened as a store");
  }
  for (const auto& [type, name] : store->Objects(ObjectClass::kObject)) {
    NamedObject object{name, {}};
    if (!store->LoadFields(store->FindObject(ObjectClass::kObject, type, name), object.slots)) {
      Status failed =
          Status::Failure(StatusCode::kFailed, "cannot be read: " + store->last_error());
      // Drops the objects read so far, so a caller never takes part of a database for the whole.
      objects.clear();
      return failed;
    }
    objects.push_back(std::move(object));
  }
  return Status::Ok();
}

Status ReplaceObjectDatabase(const std::string& path, const std::vector<NamedObject>& objects) {
  // Beside the old store, under a name of this process, as an import does.
  const std::string stage = path + ".edit-" + std::to_string(getpid());
  // A database built from nothing may be the first thing in its folder.
  std::error_code dir_error;
  // A bare file name has an empty parent path, and then there is no folder to make.
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, dir_error);
  {
    auto store = StoreFile::CreateFresh(stage);
    if (!store || !store->BeginBatch()) {
      RemoveQuietly(stage);
      return Status::Failure(StatusCode::kFailed, "cannot create the new store " + stage);
    }
    std::set<std::string> names;
    for (const NamedObject& object : objects) {
      // With the names A, B, A the third insert reports false, and the whole batch is given up.
      if (!names.insert(object.name).second) {
        store->RollbackBatch();
        RemoveQuietly(stage);
        return Status::Failure(StatusCode::kBadInput,
                               "the object \"" + object.name + "\" is given twice");
      }
      const std::int64_t id = store->EnsureObject(ObjectClass::kObject, 0, object.name);
      if (id == 0 || !store->SaveFields(id, object.slots)) {
        // The message is taken before the rollback, while last_error() still belongs to the failed
        // write.
        Status failed = Status::Failure(StatusCode::kFailed,
                                        "cannot write the new store: " + store->last_error());
        store->RollbackBatch();
        RemoveQuietly(stage);
        return failed;
      }
    }
    if (!store->CommitBatch()) {
      Status failed = Status::Failure(StatusCode::kFailed,
                                      "cannot write the new store: " + store->last_error());
      RemoveQuietly(stage);
      return failed;
    }
  }
  StoreFile::Forget(path);
  std::error_code fs_error;
  // The stage path is the target path plus a suffix, so both lie in one folder and the rename can
  // replace the old file in one step.
  std::filesystem::rename(stage, path, fs_error);
  if (fs_error) {
    RemoveQuietly(stage);
    return Status::Failure(StatusCode::kFailed, "cannot replace the store: " + fs_error.message());
  }
  return Status::Ok();
}

}  // namespace zu
