// RunChangeLog: what a run changes in a project's stores, kept as it writes.
//
// Attached to a project's two stores for one run (ProjectRun::RecordChanges),
// it is told by each store before a write which object the write touches.
// The first write into a part of the interchange file (a record, an object,
// an item set with its entries, the areas, the location index, the project's
// name or scenario) keeps that part as the run found it; nothing else is read
// or kept, so a run that changes little costs little. ForEachChangedPart then
// gives every part the run touched, before and after, in the interchange
// file's form and in the order the export writes them: the changes of a run
// are the differences of those pairs, the same as between two exports.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "host/czu_object.h"
#include "host/store_file.h"

namespace zu {

class RunChangeLog {
 public:
  RunChangeLog(StoreFile* std_store, StoreFile* flat_file)
      : std_store_(std_store), flat_file_(flat_file) {}

  // Called by a store before it writes (cls, type, *name), or every object of
  // (cls, type) when name is null; id: the object's, 0 for a new one. false
  // when what it holds now cannot be read (the write then fails).
  bool BeforeWrite(StoreFile& store, ObjectClass cls, int type, const std::string* name,
                   std::int64_t id);
  void BeforeMetaWrite(StoreFile& store, const std::string& key);
  // True when a write of the object id in store needs no look-up: its part
  // is kept already.
  bool Knows(const StoreFile* store, std::int64_t id) const {
    return (store == std_store_ ? std_ids_ : flat_ids_).count(id) != 0;
  }
  void NoteCreated(const StoreFile* store, std::int64_t id) {
    (store == std_store_ ? std_ids_ : flat_ids_).insert(id);
  }

  // Each part the run touched, as {section: ...} documents of the interchange
  // form holding that part alone before and after the run (an empty object
  // for a side that does not have it), in the export's order: project,
  // scenario, records, item sets, areas, objects, location index; within a
  // section the parts after the run in store order, then those it removed.
  // Each part is let go once visited: called once, at the run's end. false
  // (error) when the stores cannot be read.
  using PartVisit = std::function<void(const nlohmann::ordered_json& before,
                                       const nlohmann::ordered_json& after)>;
  bool TakeChangedParts(const PartVisit& visit, std::string& error);

 private:
  enum class Section { kProject, kScenario, kRecords, kItemSets, kAreas, kObjects, kIndexing };
  using PartKey = std::tuple<Section, int, std::string>;  // section, type, name
  struct PartState {
    bool exists = false;                // the record, object or item set itself
    std::int64_t id = 0;                // its id, for the store's order
    std::string meta;                   // project, scenario
    std::vector<StoredObject> objects;  // the record's or object's fields; the entries
  };
  // What the stores hold of the part now; heads_only: whether it exists, and
  // its id, without its fields or entries.
  bool Read(const PartKey& key, PartState& state, bool heads_only) const;
  bool Keep(const PartKey& key);
  nlohmann::ordered_json Document(const PartKey& key, const PartState& state) const;

  StoreFile* std_store_;
  StoreFile* flat_file_;
  std::map<PartKey, PartState> before_;
  std::unordered_set<std::int64_t> std_ids_, flat_ids_;
};

}  // namespace zu
