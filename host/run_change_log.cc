/*
 * Tracks which parts of two stores a run writes, so that both sides of each can be handed out
 * afterwards. BeforeWrite and BeforeMetaWrite work out the part a coming write falls in and pass
 * its key to Keep, which records the earlier state; they have to run ahead of the write, since
 * Keep takes the present content as the earlier one. TakeChangedParts pairs that state with what
 * the stores hold by then, and empties the log once all reads have worked. MembersNow stands apart
 * and lists what a section holds at the moment.
 */
#include "host/run_change_log.h"

#include <algorithm>
#include <utility>

#include "host/interchange_form.h"

namespace zu {

StoreFile* RunChangeLog::StoreOf(Section section) const {
  return section == Section::kIndexing ? flat_file_ : std_store_;
}

// Finds whether a part exists now, with its id or its meta. A null store gives a part that does
// not exist, not an error; false means a read failed and state is not to be relied on. Areas count
// as existing even when empty, with id 0.
bool RunChangeLog::Head(const PartKey& key, PartState& state) const {
  const auto& [section, type, name] = key;
  StoreFile* store = StoreOf(section);
  state.exists = false;
  state.id = 0;
  if (store == nullptr) return true;
  std::vector<StoredObject> heads;
  bool read = true;
  switch (section) {
    case Section::kProject:
    case Section::kScenario:
      state.exists = true;
      state.meta = store->Meta(section == Section::kProject ? "project" : "scenario");
      return true;
    case Section::kAreas:
      state.exists = true;
      return true;
    case Section::kRecords:
      read = store->ReadObjects(ObjectClass::kRecord, type, nullptr, heads);
      break;
    case Section::kObjects:
      read = store->ReadObjects(ObjectClass::kObject, type, &name, heads);
      break;
    case Section::kItemSets:
    case Section::kIndexing:
      read = store->ReadObjects(ObjectClass::kItemSet, type, nullptr, heads);
      break;
  }
  state.exists = !heads.empty();
  if (state.exists) state.id = heads.front().id;
  return read;
}

namespace {

// The class of what a part holds, and whether one object (of the part's
// name) or every object of its type.
ObjectClass ContentOf(RunChangeLog::Section section) {
  switch (section) {
    case RunChangeLog::Section::kRecords:
      return ObjectClass::kRecord;
    case RunChangeLog::Section::kObjects:
      return ObjectClass::kObject;
    case RunChangeLog::Section::kAreas:
      return ObjectClass::kArea;
    default:
      return ObjectClass::kEntry;
  }
}

bool HasObjects(RunChangeLog::Section section) {
  return section != RunChangeLog::Section::kProject && section != RunChangeLog::Section::kScenario;
}

}  // namespace

// Existence is taken from the head and objects from the content class, so an item set without
// entries reads as existing with an empty list.
bool RunChangeLog::Read(const PartKey& key, Side& side) const {
  const auto& [section, type, name] = key;
  PartState head;
  if (!Head(key, head)) return false;
  side.exists = head.exists;
  side.meta = head.meta;
  side.objects.clear();
  if (!side.exists || !HasObjects(section)) return true;
  const ObjectClass content = ContentOf(section);
  if (!StoreOf(section)->ReadObjects(content, type, section == Section::kObjects ? &name : nullptr,
                                     side.objects))
    return false;
  // Head takes its id from the first object of the same query, so keeping the first makes content
  // and id belong together.
  if (content == ObjectClass::kRecord || content == ObjectClass::kObject) side.objects.resize(1);
  return true;
}

// Only the first successful call for a key does the work; later ones must not replace the earlier
// state with what the run itself wrote. The state is stored last, so a failed read or copy leaves
// no entry and the next call for the part tries again.
bool RunChangeLog::Keep(const PartKey& key) {
  if (before_.count(key)) return true;
  const auto& [section, type, name] = key;
  PartState state;
  if (!Head(key, state)) return false;
  StoreFile* store = StoreOf(section);
  if (HasObjects(section) && state.exists) {
    const ObjectClass content = ContentOf(section);
    const std::string* only = section == Section::kObjects ? &name : nullptr;
    // With before_on_disk_ set nothing is copied, because TakeChangedParts reads the committed
    // content instead; otherwise the content has to be copied before the write changes it.
    if (!before_on_disk_ && !store->CopyAside(content, type, only, &state.aside)) return false;
    // Later writes of these objects need not look up which part they are in.
    auto& known = section == Section::kIndexing ? flat_ids_ : std_ids_;
    for (const auto& [object, id] : store->ObjectNamesAndIds(content, type)) known.insert(id);
    if (state.id) known.insert(state.id);
  }
  before_.emplace(key, std::move(state));
  return true;
}

// Returns true also when the write touches nothing the log follows, such as a third store or an
// area of another type; false means a part could not be kept. In the standard store, writing an
// entry keeps the whole item set of its type, so entry and head writes of type 12 share one key.
bool RunChangeLog::BeforeWrite(StoreFile& store, ObjectClass cls, int type, const std::string* name,
                               std::int64_t id) {
  const bool flat = &store == flat_file_;
  if (!flat && &store != std_store_) return true;
  bool kept = true;
  if (flat) {
    // The export gives the location index alone of what the flat file holds.
    if ((cls == ObjectClass::kItemSet || cls == ObjectClass::kEntry) && type == kLocationIndexSet)
      kept = Keep({Section::kIndexing, type, ""});
  } else if (cls == ObjectClass::kRecord) {
    kept = Keep({Section::kRecords, type, ""});
  } else if (cls == ObjectClass::kItemSet || cls == ObjectClass::kEntry) {
    kept = Keep({Section::kItemSets, type, ""});
  } else if (cls == ObjectClass::kArea && type == kAreaType) {
    kept = Keep({Section::kAreas, type, ""});
  } else if (cls == ObjectClass::kObject && name) {
    kept = Keep({Section::kObjects, type, *name});
  } else if (cls == ObjectClass::kObject) {
    // Without a name the write may reach every object of the type, so each becomes a part of its
    // own; after one failure the rest are skipped.
    for (const auto& [object, object_id] : store.ObjectNamesAndIds(cls, type))
      kept = kept && Keep({Section::kObjects, type, object});
  }
  if (kept && id != 0) (flat ? flat_ids_ : std_ids_).insert(id);
  return kept;
}

// Keep's result can be dropped here: for these two sections Head reads only the meta and returns
// true, and no objects are copied.
void RunChangeLog::BeforeMetaWrite(StoreFile& store, const std::string& key) {
  if (&store != std_store_) return;
  if (key == "project") Keep({Section::kProject, 0, ""});
  if (key == "scenario") Keep({Section::kScenario, 0, ""});
}

// Visits every kept part, also one whose content ended as it began, since nothing is compared. A
// part both created and removed within the run comes with neither side existing and both ids 0. A
// false return can follow visits already made, so the visitor's results count only when the call
// returns true.
bool RunChangeLog::TakeChangedParts(const std::function<void(const Part&)>& visit,
                                    std::string& error) {
  // The export's order: by section; within one, what is there after the run
  // in store order, then what the run removed in the order it was in.
  struct Place {
    Section section;
    bool removed;
    std::int64_t id;
    std::map<PartKey, PartState>::iterator part;
  };
  std::vector<Place> order;
  order.reserve(before_.size());
  auto failed = [&](Section section) {
    error = StoreOf(section)->last_error();
    if (error.empty()) error = "the project's stores could not be read";
    return false;
  };
  for (auto part = before_.begin(); part != before_.end(); ++part) {
    PartState now;
    if (!Head(part->first, now)) return failed(std::get<0>(part->first));
    const bool removed = !now.exists;
    order.push_back({std::get<0>(part->first), removed, removed ? part->second.id : now.id, part});
  }
  // false sorts before true: with ids 7 and 3 present and 5 removed in one section, the order is
  // 3, 7, 5.
  std::sort(order.begin(), order.end(), [](const Place& a, const Place& b) {
    return std::tie(a.section, a.removed, a.id) < std::tie(b.section, b.removed, b.id);
  });
  Part part;
  std::vector<StoredObject> aside;
  for (const Place& place : order) {
    const auto& [section, type, name] = place.part->first;
    const PartState& was = place.part->second;
    part.section = section;
    part.type = type;
    part.name = name;
    part.before.exists = was.exists;
    part.before.meta = was.meta;
    part.before.objects.clear();
    part.before_id = was.exists ? was.id : 0;
    part.after_id = place.removed ? 0 : place.id;
    part.before_entries = nullptr;
    part.after_entries = nullptr;
    if (IsOfEntries(section)) {
      StoreFile* store = StoreOf(section);
      const ObjectClass content = ContentOf(section);
      std::unique_ptr<StoredObjectCursor> before, after;
      std::size_t next_aside = 0;
      if (was.exists && before_on_disk_) {
        before = store->ObjectsOf(content, type, true);
        if (!before) return failed(section);
        part.before_entries = [&before](StoredObject& entry) { return before->Next(entry); };
      } else if (was.exists) {
        if (!store->ReadAside(was.aside, aside)) return failed(section);
        part.before_entries = [&aside, &next_aside](StoredObject& entry) {
          if (next_aside >= aside.size()) return false;
          entry = std::move(aside[next_aside++]);
          return true;
        };
      }
      PartState now;
      if (!Head(place.part->first, now)) return failed(section);
      part.after.exists = now.exists;
      part.after.objects.clear();
      if (now.exists) {
        after = store->ObjectsOf(content, type, false);
        if (!after) return failed(section);
        part.after_entries = [&after](StoredObject& entry) { return after->Next(entry); };
      }
      visit(part);
      // The callbacks refer to locals of this pass while part outlives it, so a visitor must not
      // keep them beyond its call.
      part.before_entries = nullptr;
      part.after_entries = nullptr;
      aside.clear();
      // A cursor that stops on an error looks to the visitor like the end of the list; this check
      // tells the two apart.
      if ((before && before->failed()) || (after && after->failed())) return failed(section);
      continue;
    }
    if (was.exists && HasObjects(section)) {
      const ObjectClass content = ContentOf(section);
      StoreFile* store = StoreOf(section);
      const bool read = before_on_disk_
                            ? store->ReadCommittedObjects(
                                  content, type, section == Section::kObjects ? &name : nullptr,
                                  part.before.objects)
                            : store->ReadAside(was.aside, part.before.objects);
      if (!read) return failed(section);
      if (content == ObjectClass::kRecord || content == ObjectClass::kObject)
        part.before.objects.resize(1);
    }
    if (!Read(place.part->first, part.after)) return failed(section);
    visit(part);
  }
  // The id sets go with before_: an id left behind would mark its part as kept when it no longer
  // is. The next write of a part then records a new earlier state.
  before_.clear();
  std_ids_.clear();
  flat_ids_.clear();
  for (StoreFile* store : {std_store_, flat_file_})
    if (store) store->DropAside();
  return true;
}

bool RunChangeLog::MembersNow(Section section, std::vector<Member>& members,
                              std::string& error) const {
  members.clear();
  ObjectClass cls = ObjectClass::kRecord;
  if (section == Section::kItemSets) cls = ObjectClass::kItemSet;
  if (section == Section::kObjects) cls = ObjectClass::kObject;
  if (section != Section::kRecords && section != Section::kItemSets &&
      section != Section::kObjects) {
    error = "not a section of members";
    return false;
  }
  const std::vector<std::pair<int, std::string>> objects = std_store_->Objects(cls);
  // The ids come a type at a time: a section has few types, or few members.
  std::map<std::pair<int, std::string>, std::int64_t> ids;
  std::map<int, bool> listed;
  for (const auto& [type, name] : objects) {
    if (listed[type]) continue;
    listed[type] = true;
    for (auto& [object, id] : std_store_->ObjectNamesAndIds(cls, type))
      ids[{type, std::move(object)}] = id;
  }
  members.reserve(objects.size());
  for (const auto& [type, name] : objects) {
    // A member listed without an id means the second read fell short, so the call fails rather
    // than leave the member out.
    const auto id = ids.find({type, name});
    if (id == ids.end()) {
      error = std_store_->last_error();
      if (error.empty()) error = "the project's stores could not be read";
      return false;
    }
    // Objects go by name, records and item sets by their type number, so type 12 is named "12".
    members.push_back({cls == ObjectClass::kObject ? name : std::to_string(type), id->second});
  }
  return true;
}

}  // namespace zu
