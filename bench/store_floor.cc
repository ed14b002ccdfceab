#include "bench/store_floor.h"

namespace zel_bench {
namespace {

constexpr zu::ObjectClass kClasses[] = {zu::ObjectClass::kRecord, zu::ObjectClass::kItemSet,
                                        zu::ObjectClass::kEntry, zu::ObjectClass::kArea,
                                        zu::ObjectClass::kObject};

}  // namespace

bool ReadStore(const std::string& path, std::vector<StoredObject>& objects, std::string& error) {
  objects.clear();
  auto store = zu::StoreFile::Open(path, false);
  if (!store) {
    error = path + ": not a store";
    return false;
  }
  for (zu::ObjectClass cls : kClasses) {
    for (auto& [type, name] : store->Objects(cls)) {
      StoredObject object{cls, type, name, {}};
      const std::int64_t id = store->FindObject(cls, type, name);
      if (id == 0 || !store->LoadFields(id, object.fields)) {
        error = path + ": " + store->last_error();
        return false;
      }
      objects.push_back(std::move(object));
    }
  }
  return true;
}

bool WriteStoreOnce(const std::string& path, const std::vector<StoredObject>& objects,
                    std::string& error) {
  auto store = zu::StoreFile::Open(path, false);
  if (!store) {
    error = path + ": not a store";
    return false;
  }
  if (!store->BeginBatch()) {
    error = path + ": " + store->last_error();
    return false;
  }
  for (const StoredObject& object : objects) {
    const std::int64_t id = store->EnsureObject(object.cls, object.type, object.name);
    if (id == 0 || !store->SaveFields(id, object.fields)) {
      error = path + ": " + store->last_error();
      store->RollbackBatch();
      return false;
    }
  }
  if (!store->CommitBatch()) {
    error = path + ": " + store->last_error();
    store->RollbackBatch();
    return false;
  }
  return true;
}

}  // namespace zel_bench
