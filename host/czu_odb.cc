/*
 * Reads and writes slots of named objects in one store, which is opened when the handle is made
 * and kept until it is destroyed. Reads go through a local CzuGenericObject built from path_ and
 * the object name, while writes edit the field list through store_ directly. Open and Close change
 * just the open_ flag, which no read or write checks.
 */
#include "host/czu_odb.h"

#include "host/czu_object.h"
#include "host/czu_project.h"
#include "host/store_file.h"

CzuODB::CzuODB(unsigned /*userInstance*/, const char* path, int /*flag*/)
    : path_(path ? path : ""), store_(zu::StoreFile::Open(zu::ResolveStorePath(path), false)) {}

CzuODB::~CzuODB() = default;

int CzuODB::Open(int /*flag*/) {
  open_ = store_ != nullptr;
  return open_ ? 1 : 0;
}

int CzuODB::Close(int /*flag*/) {
  open_ = false;
  return store_ ? 1 : 0;
}

int CzuODB::GetValue(const char* object, const char* slot, double& number, char* units,
                     std::size_t unitsSize, int /*flag*/) {
  if (!store_ || object == nullptr) return 0;
  CzuGenericObject target(0, path_.c_str(), object);
  return target.GetValue(slot, number, units, unitsSize);
}

int CzuODB::SetValue(const char* object, const char* slot, const char* text, int /*flag*/,
                     int /*flag2*/) {
  if (!store_ || object == nullptr || slot == nullptr) return 0;
  const std::int64_t id = store_->EnsureObject(zu::ObjectClass::kObject, 0, object);
  if (id == 0) return 0;
  // The list is loaded whole, changed in memory and saved whole, so the object's other slots are
  // written back as they were.
  std::vector<zu::Field> fields;
  if (!store_->LoadFields(id, fields)) return 0;
  bool replaced = false;
  for (auto& field : fields) {
    if (field.first == slot) {
      field.second = zu::Value::Text(text ? text : "");
      replaced = true;
    }
  }
  // A new slot goes last, which keeps the order of the existing ones.
  if (!replaced) fields.emplace_back(slot, zu::Value::Text(text ? text : ""));
  return store_->SaveFields(id, fields) ? 1 : 0;
}

int CzuODB::LoadAllSlots(const char* object, CStrList& names, CStrList& values, int flag,
                         int type) {
  if (!store_ || object == nullptr) return 0;
  CzuGenericObject target(0, path_.c_str(), object);
  return target.LoadAllSlots(names, values, flag, type);
}
