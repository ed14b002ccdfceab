/*
 * Holds an object's named values in an ordered vector and moves them between the store and its
 * callers. Bind looks the object up and goes on to BindFound, which loads the fields, or BindNew,
 * which starts empty. Getters and setters then work through Find and Put on that copy, and Commit
 * saves the whole vector. The id and its epoch travel along so that Commit can skip a lookup, and
 * valid_ guards the value operations and Commit.
 */
#include "host/czu_object.h"

#include <cstring>

#include "host/czu_project.h"
#include "host/store_file.h"
#include "host/text_buffer.h"
#include "host/units.h"

namespace {
// Units texts the system passes for "no units": nullptr, "" or a single blank.
bool NoUnits(const char* units) {
  if (units == nullptr) return true;
  // A run of blanks of any length counts as no units.
  for (const char* p = units; *p; ++p) {
    if (*p != ' ') return false;
  }
  return true;
}
}  // namespace

CzuGenericObject::CzuGenericObject(unsigned /*userInstance*/, const char* dbPath,
                                   const char* objectName, int /*flag*/, void* /*none*/,
                                   int /*flag2*/) {
  Bind(zu::StoreFile::Open(zu::ResolveStorePath(dbPath), false), zu::ObjectClass::kObject, 0,
       objectName ? objectName : "", false);
}

CzuGenericObject::~CzuGenericObject() = default;

void CzuGenericObject::Bind(std::shared_ptr<zu::StoreFile> store, zu::ObjectClass cls, int type,
                            std::string name, bool create) {
  // A null store counts as not found, and BindNew then makes the object invalid even with create
  // set.
  if (const std::int64_t id = store ? store->FindObject(cls, type, name) : 0) {
    BindFound(std::move(store), cls, type, std::move(name), id);
    return;
  }
  BindNew(std::move(store), cls, type, std::move(name));
  valid_ = valid_ && create;
}

// Needs a store that is not null, as it is used without a test.
void CzuGenericObject::BindFound(std::shared_ptr<zu::StoreFile> store, zu::ObjectClass cls,
                                 int type, std::string name, std::int64_t id) {
  store_ = std::move(store);
  class_ = cls;
  type_ = type;
  name_ = std::move(name);
  fields_.clear();
  id_ = id;
  id_epoch_ = store_->IdEpoch();
  // A failed load leaves the object invalid, so Commit cannot replace the stored values with an
  // incomplete copy.
  valid_ = store_->LoadFields(id, fields_);
}

void CzuGenericObject::BindNew(std::shared_ptr<zu::StoreFile> store, zu::ObjectClass cls, int type,
                               std::string name) {
  store_ = std::move(store);
  class_ = cls;
  type_ = type;
  name_ = std::move(name);
  fields_.clear();
  // Id 0 makes the first Commit create the object; nothing is written before that.
  id_ = 0;
  valid_ = store_ != nullptr;
}

// Names are compared exactly. The pointer points into fields_, so adding or deleting a field can
// invalidate it.
const zu::Value* CzuGenericObject::Find(const char* name) const {
  if (name == nullptr) return nullptr;
  for (const Field& field : fields_) {
    if (field.first == name) return &field.second;
  }
  return nullptr;
}

// Replacing keeps the field's place: with A and B present, putting A leaves A, B, and putting C
// gives A, B, C. valid_ is not tested here; the setters do that.
void CzuGenericObject::Put(const char* name, zu::Value value) {
  if (name == nullptr) return;
  for (Field& field : fields_) {
    if (field.first == name) {
      field.second = std::move(value);
      return;
    }
  }
  fields_.emplace_back(name, std::move(value));
}

// A text is its own text form: it is read where it is, not copied first.
int CzuGenericObject::GetValue(const char* name, char* text, std::size_t size) const {
  const zu::Value* value = valid_ ? Find(name) : nullptr;
  if (value == nullptr) return 0;
  if (value->kind == zu::ValueKind::kText)
    CopyText(text, size, value->text);
  else
    CopyText(text, size, zu::ValueToText(*value));
  return 1;
}

int CzuGenericObject::GetValue(const char* name, CzuString& text) const {
  const zu::Value* value = valid_ ? Find(name) : nullptr;
  if (value == nullptr) return 0;
  if (value->kind == zu::ValueKind::kText)
    text = value->text.c_str();
  else
    text = zu::ValueToText(*value).c_str();
  return 1;
}

// As a slot holding the value answers (CzuSlot::GetValue), without copying
// the value into one.
int CzuGenericObject::GetValue(const char* name, double& number, char* units,
                               std::size_t unitsSize) const {
  const zu::Value* value = valid_ ? Find(name) : nullptr;
  if (value == nullptr) return 0;
  if (value->kind == zu::ValueKind::kNumber) {
    number = value->number;
    if (units) CopyText(units, unitsSize, value->units);
    return 1;
  }
  // Lists and empty values have no number form.
  if (value->kind != zu::ValueKind::kText) return 0;
  auto parsed = zu::NumberFromText(value->text);
  if (!parsed) return 0;
  // Outputs are assigned after the parse succeeds, which keeps them unchanged on failure. The
  // stored field remains a text.
  number = parsed->number;
  if (units) CopyText(units, unitsSize, parsed->units);
  return 1;
}

int CzuGenericObject::GetValue(const char* name, CzuSlot& slot) const {
  const zu::Value* value = valid_ ? Find(name) : nullptr;
  if (value == nullptr) {
    slot.Clear();
    return 0;
  }
  slot.set_value(*value);
  return 1;
}

int CzuGenericObject::SetValue(const char* name, const char* text, int /*flag*/) {
  if (!valid_ || name == nullptr) return 0;
  // A null text is stored as an empty one, so the field exists afterwards.
  Put(name, zu::Value::Text(text ? text : ""));
  return 1;
}

int CzuGenericObject::SetValue(const char* name, double number, const char* units, int /*flag*/) {
  if (!valid_ || name == nullptr) return 0;
  // Blank units are stored as "", which lets SetValueWithConversion recognize a field without
  // units by an empty text.
  Put(name, zu::Value::Number(number, NoUnits(units) ? "" : units));
  return 1;
}

int CzuGenericObject::SetValue(const char* name, const CzuSlot& slot, int /*flag*/) {
  if (!valid_ || name == nullptr) return 0;
  // An invalid slot is refused and the field keeps its earlier value.
  if (!slot.IsValid()) return 0;
  Put(name, slot.value());
  return 1;
}

// The units already in the field win when conversion succeeds: a field of 5 m given 200 cm becomes
// 2 m. A missing field, one that is no number or has no units, or a failed conversion takes the
// new number with the units passed in.
int CzuGenericObject::SetValueWithConversion(const char* name, double number, const char* units) {
  if (!valid_ || name == nullptr) return 0;
  if (!NoUnits(units)) {
    const zu::Value* present = Find(name);
    if (present && present->kind == zu::ValueKind::kNumber && !present->units.empty()) {
      double converted = number;
      if (units_adjust(units, present->units.c_str(), number, converted, nullptr, "", "b")) {
        Put(name, zu::Value::Number(converted, present->units));
        return 1;
      }
    }
  }
  Put(name, zu::Value::Number(number, NoUnits(units) ? "" : units));
  return 1;
}

int CzuGenericObject::SetValueWithConversion(const char* name, const CzuSlot& slot) {
  if (!slot.IsNumber()) return SetValue(name, slot, 0);
  return SetValueWithConversion(name, slot.value().number, slot.value().units.c_str());
}

int CzuGenericObject::DeleteAttribute(const char* name) {
  if (!valid_ || name == nullptr) return 0;
  for (auto it = fields_.begin(); it != fields_.end(); ++it) {
    if (it->first == name) {
      // The other fields keep their order; setting this name again later puts it at the end.
      fields_.erase(it);
      return 1;
    }
  }
  return 0;
}

int CzuGenericObject::LoadAllSlots(CStrList& names, CStrList& values, int /*flag*/,
                                   int /*type*/) const {
  if (!valid_) return 0;
  for (const Field& field : fields_) {
    // Names and values are appended in step, so lists that start with equal lengths stay matched
    // by index.
    names.Append(field.first);
    values.Append(zu::ValueToText(field.second));
  }
  return 1;
}

int CzuGenericObject::Commit() {
  if (!valid_ || !store_) return 0;
  // An entry belongs to the item set of its type code: committing it makes the set exist.
  if (class_ == zu::ObjectClass::kEntry &&
      !store_->EnsureObject(zu::ObjectClass::kItemSet, type_, ""))
    return 0;
  // Read after the item set is ensured, so the test below uses the epoch as it stands after that
  // write.
  const std::uint64_t epoch = store_->IdEpoch();
  // A new object, an epoch of 0 or a changed epoch calls for a lookup by key, which creates the
  // object if needed. Otherwise the held id is used directly.
  if (id_ == 0 || epoch == 0 || id_epoch_ != epoch) {
    id_ = store_->EnsureObject(class_, type_, name_);
    // Read again so that the epoch kept is the one in force once the id was obtained.
    id_epoch_ = store_->IdEpoch();
  }
  if (id_ == 0) return 0;
  return store_->SaveFields(id_, fields_) ? 1 : 0;
}
