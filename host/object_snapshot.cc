/*
 * Moves a whole object database between a store and a vector of named objects. Loading opens the
 * store and copies out each object's name and slots. Replacing fills a new store at a staged path
 * within one batch, then has the staged output put it at the target path, so errors met while
 * building return before that last step.
 */
#include "host/object_snapshot.h"

#include <filesystem>
#include <set>

#include "host/platform/path_text.h"
#include "host/staged_output.h"
#include "host/store_file.h"

namespace zu {

Status LoadObjectDatabase(const std::string& path, std::vector<NamedObject>& objects) {
  objects.clear();
  OpenStatus opened;
  auto store = StoreFile::Open(path, false, &opened);
  if (!store) {
    switch (opened.problem) {
      case OpenProblem::kMissing:
        return Status::Failure(StatusCode::kBadInput, "does not exist");
      case OpenProblem::kFailed:
      case OpenProblem::kBusy:
        return Status::Failure(StatusCode::kFailed, "cannot be opened: " + opened.message);
      default:
        return Status::Failure(StatusCode::kDamaged, "cannot be opened as a store");
    }
  }
  for (const auto& [type, name] : store->Objects(ObjectClass::kObject)) {
    NamedObject object{name, {}};
    if (!store->LoadFields(store->FindObject(ObjectClass::kObject, type, name), object.slots)) {
      Status failed =
          Status::Failure(StatusCode::kFailed, "cannot be read: " + store->last_error());
      // Objects read before the failure are dropped too, so the caller gets no partial list.
      objects.clear();
      return failed;
    }
    objects.push_back(std::move(object));
  }
  return Status::Ok();
}

Status ReplaceObjectDatabase(const std::string& path, const std::vector<NamedObject>& objects) {
  // A database built from nothing may be the first thing in its folder.
  std::error_code dir_error;
  const std::filesystem::path parent = platform::PathFromUtf8(path).parent_path();
  // A bare file name such as "ZEL" has an empty parent, and there is then no folder to make.
  if (!parent.empty()) std::filesystem::create_directories(parent, dir_error);
  StagedOutput staged("the relocation database");
  // No file is opened here because CreateFresh makes the store at the staged path itself.
  if (Status prepared = staged.Prepare(path, /*open_file=*/false); !prepared.ok) return prepared;
  {
    auto store = StoreFile::CreateFresh(staged.staged_path());
    if (!store || !store->BeginBatch()) {
      return Status::Failure(StatusCode::kFailed,
                             "cannot create the new store " + staged.staged_path());
    }
    std::set<std::string> names;
    for (const NamedObject& object : objects) {
      // With the names A, B, A the third insert fails, and the batch is rolled back.
      if (!names.insert(object.name).second) {
        store->RollbackBatch();
        return Status::Failure(StatusCode::kBadInput,
                               "the object \"" + object.name + "\" is given twice");
      }
      const std::int64_t id = store->EnsureObject(ObjectClass::kObject, 0, object.name);
      if (id == 0 || !store->SaveFields(id, object.slots)) {
        // The message is built before the rollback, while last_error() still tells of the failed
        // write.
        Status failed = Status::Failure(StatusCode::kFailed,
                                        "cannot write the new store: " + store->last_error());
        store->RollbackBatch();
        return failed;
      }
    }
    if (!store->CommitBatch()) {
      return Status::Failure(StatusCode::kFailed,
                             "cannot write the new store: " + store->last_error());
    }
  }
  StoreFile::Forget(staged.staged_path());
  StoreFile::Forget(path);
  return staged.Place();
}

}  // namespace zu
