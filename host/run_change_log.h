// RunChangeLog: what a run changes in a project's stores, kept as it writes.
//
// Attached to a project's two stores for one run (ProjectRun::RecordChanges),
// it is told by each store before a write which object the write touches.
// The first write into a part of the interchange file (a record, an object,
// an item set with its entries, the areas, the location index, the project's
// name or scenario) notes the part. When the run began its stores' batch,
// the files on disk still hold every part as the run found it until the
// batch commits, and the part is read from there at the run's end; nothing
// is copied as the run writes. A run inside a batch begun before it (which
// may have written already) puts the part aside as found instead, inside
// SQLite (a temporary table of the connection, memory of the order of the
// part). A run that changes little costs little either way.
// TakeChangedParts then gives every part the run touched, before and after,
// a part at a time, in the order the export writes them (the entries of an
// item set one at a time): the changes of a run are the differences of those
// pairs, the same as between two exports.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "host/czu_object.h"
#include "host/store_file.h"

namespace zu {

class RunChangeLog {
 public:
  // before_on_disk: the files on disk hold the state the run started from
  // (the run began the batch, and a batch writes nothing to its files before
  // it commits); the run's earlier state is then read from there at its end,
  // and nothing is put aside as it writes.
  RunChangeLog(StoreFile* std_store, StoreFile* flat_file, bool before_on_disk)
      : std_store_(std_store), flat_file_(flat_file), before_on_disk_(before_on_disk) {}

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

  // One part of the project, as the run found it and as it leaves it.
  enum class Section { kProject, kScenario, kRecords, kItemSets, kAreas, kObjects, kIndexing };
  struct Side {
    bool exists = false;  // the record, object or item set itself
    std::string meta;     // project, scenario
    // The record's or object's fields (one object); the entries of an item
    // set, the areas, the location index's entries, in order.
    std::vector<StoredObject> objects;
  };
  // The entries of one side of an item set, the areas or the location index,
  // one at a time in order (false at the end); none when the side is not
  // there.
  using NextEntry = std::function<bool(StoredObject& entry)>;
  struct Part {
    Section section;
    int type;
    std::string name;  // an object's
    // For the sections of entries (IsOfEntries) objects stays empty: the
    // entries come from before_entries and after_entries, valid during the
    // visit only, so that a large item set is never held whole.
    Side before, after;
    NextEntry before_entries, after_entries;
    // The record's, item set's or object's id on either side (0 where it is
    // not there): the store's order of a section is the order of these ids.
    std::int64_t before_id = 0, after_id = 0;
  };
  static bool IsOfEntries(Section section) {
    return section == Section::kItemSets || section == Section::kAreas ||
           section == Section::kIndexing;
  }
  // Each part the run touched, in the export's order: project, scenario,
  // records, item sets, areas, objects, location index; within a section
  // the parts there after the run in store order, then those it removed.
  // One part is held at a time, and let go once visited (of a part of
  // entries, the entries the visit holds): called once, at the run's end,
  // before the batch commits. false (error) when the stores cannot be read.
  bool TakeChangedParts(const std::function<void(const Part&)>& visit, std::string& error);

  // What a part's members are keyed by in the interchange file: a record or
  // item set by its type code, an object by its name.
  struct Member {
    std::string key;
    std::int64_t id = 0;
  };
  // Every member of the records, item sets or objects as the stores hold them
  // now, in the export's order, each with its id. false (error) when they
  // cannot be read.
  bool MembersNow(Section section, std::vector<Member>& members, std::string& error) const;
  // What the stores hold of one part now (a part of entries: its objects
  // listed whole).
  bool Current(Section section, int type, const std::string& name, Side& side) const {
    return Read({section, type, name}, side);
  }

 private:
  using PartKey = std::tuple<Section, int, std::string>;  // section, type, name
  struct PartState {
    bool exists = false;
    std::int64_t id = 0;  // the record's, object's or item set's, for the store's order
    std::string meta;
    StoreFile::AsideRows aside;  // where its objects were put aside
  };
  StoreFile* StoreOf(Section section) const;
  // Whether the part exists now, and its id.
  bool Head(const PartKey& key, PartState& state) const;
  // What the stores hold of the part now.
  bool Read(const PartKey& key, Side& side) const;
  bool Keep(const PartKey& key);

  StoreFile* std_store_;
  StoreFile* flat_file_;
  bool before_on_disk_;
  std::map<PartKey, PartState> before_;
  std::unordered_set<std::int64_t> std_ids_, flat_ids_;
};

}  // namespace zu
