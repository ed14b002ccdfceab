// CzuGenericObject: a value object of the host object store.
//
// Every object that holds named values derives from it: a named object of an
// object database, a project configuration record, an item of an item set, a
// project object (area). Opening an object reads its values into memory; the
// value operations work on that copy; Commit writes the copy to the store,
// replacing what was stored, and makes it visible to every later open. What is
// not committed is dropped when the object is released.
//
// Field order is kept: a value set on a new name goes after the existing ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/czu_slot.h"
#include "host/czu_string.h"
#include "host/value.h"

namespace zu {
class StoreFile;
// Object classes of a store file. These numbers are written to the store files
// and must not change.
// kHistoryEntry: an entry of the project's history (host/project_history.h).
enum class ObjectClass : int {
  kRecord = 1,
  kItemSet = 2,
  kEntry = 3,
  kArea = 4,
  kObject = 5,
  kHistoryEntry = 6
};
}  // namespace zu

class CzuGenericObject {
 public:
  // Opens the object objectName of the object database at dbPath (the name "STD"
  // alone is the current project's standard-basis store). Not valid when the
  // database cannot be opened or holds no such object. userInstance and the
  // further arguments are accepted and not used.
  CzuGenericObject(unsigned userInstance, const char* dbPath, const char* objectName, int flag = 0,
                   void* none = nullptr, int flag2 = 0);
  virtual ~CzuGenericObject();
  CzuGenericObject(const CzuGenericObject&) = delete;
  CzuGenericObject& operator=(const CzuGenericObject&) = delete;

  int IsValid() const { return valid_ ? 1 : 0; }
  const char* ObjectName() const { return name_.c_str(); }

  // Text form of the field (value.h) into text[size], cut to fit. Returns 1 when
  // the field exists; otherwise returns 0 and leaves text unchanged.
  int GetValue(const char* name, char* text, std::size_t size) const;
  template <std::size_t N>
  int GetValue(const char* name, char (&text)[N]) const {
    return GetValue(name, text, N);
  }
  int GetValue(const char* name, CzuString& text) const;
  // The field's number (a text that is a number text form counts) and, when
  // units is given, its units text (the empty text for none). Returns 0 and
  // leaves number and units unchanged when the field is missing or not numeric.
  int GetValue(const char* name, double& number, char* units, std::size_t unitsSize) const;
  int GetValue(const char* name, double& number) const {
    return GetValue(name, number, nullptr, 0);
  }
  int GetValue(const char* name, double& number, std::nullptr_t) const {
    return GetValue(name, number, nullptr, 0);
  }
  template <std::size_t N>
  int GetValue(const char* name, double& number, char (&units)[N]) const {
    return GetValue(name, number, units, N);
  }
  // The field as a slot; returns 0 and clears the slot when the field is missing.
  int GetValue(const char* name, CzuSlot& slot) const;

  // Each store replaces the field's value (or adds the field); flag is accepted
  // and not used. Return 1, or 0 when the object is not valid.
  int SetValue(const char* name, const char* text, int flag = 0);
  int SetValue(const char* name, double number, const char* units, int flag = 0);
  int SetValue(const char* name, const CzuSlot& slot, int flag = 0);
  // Stores number, converted from units into the units the field already holds
  // when both are of one kind (host units service); otherwise stores the number
  // with the given units. Returns 1, or 0 when the object is not valid.
  int SetValueWithConversion(const char* name, double number, const char* units);
  // The slot's number and units, as above; a slot that is no number is stored as it is.
  int SetValueWithConversion(const char* name, const CzuSlot& slot);
  // Removes the field; 1 when it existed.
  int DeleteAttribute(const char* name);

  // Appends every field name and its value's text form, in field order, to the
  // two lists. Returns 1, or 0 when the object is not valid.
  int LoadAllSlots(CStrList& names, CStrList& values, int flag = 0, int type = 0) const;

  // Writes the object to its store. Returns 1, or 0 when it is not valid or the
  // store refused the write.
  virtual int Commit();

  // Store-level access for the host layer itself.
  using Field = std::pair<std::string, zu::Value>;
  const std::vector<Field>& fields() const { return fields_; }
  const zu::Value* Find(const char* name) const;
  void Put(const char* name, zu::Value value);

 protected:
  CzuGenericObject() = default;
  // Binds to (cls, type, name) in store; loads the stored values when the object
  // exists. valid_ = exists || create.
  void Bind(std::shared_ptr<zu::StoreFile> store, zu::ObjectClass cls, int type, std::string name,
            bool create);
  // As Bind, for an object its caller has just found in store under id.
  void BindFound(std::shared_ptr<zu::StoreFile> store, zu::ObjectClass cls, int type,
                 std::string name, std::int64_t id);
  void BindNew(std::shared_ptr<zu::StoreFile> store, zu::ObjectClass cls, int type,
               std::string name);

  std::shared_ptr<zu::StoreFile> store_;
  zu::ObjectClass class_ = zu::ObjectClass::kObject;
  int type_ = 0;
  std::string name_;
  bool valid_ = false;
  std::vector<Field> fields_;
  // The object's id in store_ while store_->IdEpoch() is id_epoch_ (and not
  // 0): a commit then writes to it without looking the object up again.
  std::int64_t id_ = 0;
  std::uint64_t id_epoch_ = 0;
};
