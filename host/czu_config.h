// Project configuration records, item sets and their items, streams
// configurations, project objects (areas) and the location-index flat file.
//
// Records and items follow CzuGenericObject: values in memory until Commit.
// Changes to the structure of an item set (AddEntry, DeleteAllEntries, Delete)
// are made in the store at once; entry values are written by the entry's Commit.
// Opening with flag 0 finds an existing record or set only; flag 1 also opens a
// new one, which exists in the store once it is committed (or, for a set, once an
// entry is added).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/czu_object.h"
#include "host/czu_project.h"
#include "host/czu_string.h"

class CzuFlatFile;

namespace zu {
// The entries of an item set as last listed, with their ids, for the opens
// that follow the listing: the system lists a set's entries and then opens
// them in that order, so each open takes its id from here instead of looking
// the entry up again. Kept only inside a batch and while the store's IdEpoch
// stays (store_file.h).
class ListedEntries {
 public:
  // Lists the entries of set type of store into names (in order); returns
  // their number.
  int List(StoreFile& store, int type, CStrList& names);
  // The id of entry name of set type: from the listing when it is the next
  // one listed (or the one after), else looked up; 0 when there is none.
  std::int64_t Find(StoreFile& store, int type, const std::string& name);

 private:
  std::vector<std::pair<std::string, std::int64_t>> entries_;
  std::size_t next_ = 0;
  std::uint64_t epoch_ = 0;
};
}  // namespace zu

class CzuProjectConfig : public CzuGenericObject {
 public:
  // The record of typeCode in the store at storePath (see zu::ResolveStorePath;
  // "INDEXING.DAT" resolves against projectPath). The names and second path are
  // accepted and not used.
  CzuProjectConfig(unsigned userInstance, int typeCode, const char* storePath,
                   const char* secondPath, const char* projectName, const char* scenarioName,
                   int flag, const char* projectPath);
  // The record of typeCode in project's standard-basis store.
  CzuProjectConfig(const CzuProject& project, int typeCode, void* none = nullptr, int flag = 0);
  ~CzuProjectConfig() override;

  // The flat-file object of a flat-file record (INDEXING.DAT),
  // owned by the record; nullptr for a record of another store.
  CzuFlatFile* GetFFSpecsObj();

 protected:
  friend class CzuProjectStreamsConfig;
  CzuProjectConfig() = default;

 private:
  std::unique_ptr<CzuFlatFile> flat_file_;
  int flag_ = 0;
};

class CzuProjectConfigItem : public CzuGenericObject {
 public:
  // The entry itemName of the item set typeCode; flag 1 also opens a new entry
  // (created, with its set, on Commit).
  CzuProjectConfigItem(unsigned userInstance, int typeCode, const char* storePath,
                       const char* secondPath, const char* itemName, const char* projectName,
                       const char* scenarioName, int flag, void* none);
  ~CzuProjectConfigItem() override;

 protected:
  friend class CzuProjectConfigItemSet;
  CzuProjectConfigItem() = default;
};

class CzuProjectConfigItemSet {
 public:
  CzuProjectConfigItemSet(unsigned userInstance, int typeCode, const char* storePath,
                          const char* secondPath, const char* itemName, const char* projectName,
                          const char* scenarioName, int flag, void* none);
  virtual ~CzuProjectConfigItemSet();
  CzuProjectConfigItemSet(const CzuProjectConfigItemSet&) = delete;
  CzuProjectConfigItemSet& operator=(const CzuProjectConfigItemSet&) = delete;

  // Valid when the store opened and the set exists or was opened with flag 1.
  int IsValid() const;
  // 1 when the set exists in the store.
  int Exists() const;
  // Appends the entry names, in entry order. Returns 1, or 0 when not valid.
  int GetEntries(CStrList& names) const;
  // Adds an empty entry named name at the end (an existing entry of that name is
  // left as it is). Returns 1, or 0 when not valid.
  int AddEntry(const char* name);
  // A new item for the entry name, owned by the caller; nullptr when the set has
  // no such entry.
  CzuProjectConfigItem* InstantiateEntry(const char* name);
  // Removes every entry (the set stays). Returns 1, or 0 when not valid.
  int DeleteAllEntries();
  // Removes the set with its entries. Returns 1, or 0 when not valid.
  int Delete();
  // Makes the set exist (unless deleted since it was opened). Returns 1, or 0
  // when not valid.
  int Commit();

  int TypeCode() const { return type_; }

 protected:
  CzuProjectConfigItemSet() = default;
  void Bind(std::shared_ptr<zu::StoreFile> store, int typeCode, bool create);

  std::shared_ptr<zu::StoreFile> store_;
  int type_ = 0;
  bool create_ = false;
  bool deleted_ = false;
  mutable zu::ListedEntries listed_;
};

// The location-index set of the flat file and its entries: item sets whose store
// is the flat file.
class CzuProjectConfigItemInMemory : public CzuProjectConfigItem {};
class CzuProjectConfigItemSetInMemory : public CzuProjectConfigItemSet {
 public:
  CzuProjectConfigItemSetInMemory(std::shared_ptr<zu::StoreFile> store, int typeCode, int flag);
};

class CzuFlatFile {
 public:
  explicit CzuFlatFile(std::shared_ptr<zu::StoreFile> store) : store_(std::move(store)) {}
  int IsValid() const { return store_ ? 1 : 0; }
  // The item set typeCode of the flat file, owned by the flat file; flag 1 also
  // opens a new set. nullptr when the flat file is not valid.
  CzuProjectConfigItemSetInMemory* GetIndexSetPtr(int typeCode, int flag);

 private:
  std::shared_ptr<zu::StoreFile> store_;
  std::vector<std::unique_ptr<CzuProjectConfigItemSetInMemory>> sets_;
};

// A streams configuration (raw materials 1805, products 1905, utilities 2005):
// an item set whose entries are opened as stream records. A stream record's
// changes are kept by the configuration when the record is released, and
// written by the configuration's Commit.
class CzuProjectStreamsConfig {
 public:
  CzuProjectStreamsConfig(const CzuProject& project, int typeCode, int flag = 0);
  virtual ~CzuProjectStreamsConfig();

  int IsValid() const;
  // Appends the stream names in order; returns their number.
  int GetEntries(CStrList& names, void* none1 = nullptr, void* none2 = nullptr) const;
  // A stream record for the stream name, owned by the caller; nullptr when there
  // is no such stream.
  CzuProjectConfig* InstantiateEntry(const char* name);
  // Writes every change of the stream records released since the last Commit.
  int Commit();

 private:
  class StreamRecord;
  std::shared_ptr<zu::StoreFile> store_;
  int type_ = 0;
  bool valid_ = false;
  // A released record's values, with its id while the store's IdEpoch stays.
  // The values are kept packed (czu_config.cc): a configuration holds every
  // changed stream until its Commit, and a project can have a hundred
  // thousand streams in each.
  struct PendingRecord {
    std::string name;
    std::int64_t id = 0;
    std::uint64_t id_epoch = 0;
    std::string packed_fields;
  };
  using Pending = std::vector<PendingRecord>;
  std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
  mutable zu::ListedEntries listed_;
};

// A project object (an area: type code 155) opened by name.
class CzuProjectObject : public CzuGenericObject {
 public:
  CzuProjectObject(const char* objectName, int typeCode, const CzuProject& project, int flag = 0);
  ~CzuProjectObject() override;
};
