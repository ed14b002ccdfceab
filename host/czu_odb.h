// CzuODB: an object database of the host (the relocation database, or the
// standard-basis store "STD" seen as a database of named objects).
//
// Opening a database that does not exist fails (not valid); it is never created
// by an open. Open and Close are accepted for the system's call pattern: the
// handle can be used while it is valid.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "host/czu_string.h"

namespace zu {
class StoreFile;
}

class CzuODB {
 public:
  CzuODB(unsigned userInstance, const char* path, int flag = 0);
  virtual ~CzuODB();
  CzuODB(const CzuODB&) = delete;
  CzuODB& operator=(const CzuODB&) = delete;

  int IsValid() const { return store_ ? 1 : 0; }
  int Open(int flag = 0);
  int Close(int flag = 0);
  int IsOpen() const { return open_ ? 1 : 0; }
  // The database's name as the handle holds it (the path it was opened with).
  const char* DB() const { return path_.c_str(); }

  // The number in slot of object; a text that is a number text form counts.
  // Returns 0 and leaves number unchanged when missing or not numeric.
  int GetValue(const char* object, const char* slot, double& number, char* units = nullptr,
               std::size_t unitsSize = 0, int flag = 0);
  // Stores text in slot of object (creating both when missing) and writes it to
  // the store at once. Returns 1, or 0 when not valid.
  int SetValue(const char* object, const char* slot, const char* text, int flag = 0, int flag2 = 0);
  // Appends every slot name and its value's text form of object, in slot order.
  // Returns 1, or 0 when not valid or the object does not exist (lists unchanged).
  int LoadAllSlots(const char* object, CStrList& names, CStrList& values, int flag = 0,
                   int type = 0);

  std::shared_ptr<zu::StoreFile> store() const { return store_; }

 private:
  std::string path_;
  std::shared_ptr<zu::StoreFile> store_;
  bool open_ = false;
};
