#include "host/run_change_log.h"

#include <algorithm>
#include <utility>

#include "host/interchange_form.h"

namespace zu {
namespace {

using json = nlohmann::ordered_json;

json FieldsOf(const StoredObject& object) {
  json fields = json::object();
  auto& items = fields.get_ref<json::object_t&>();
  items.reserve(object.fields.size());
  for (const Field& field : object.fields)
    items.emplace_back(field.first, InterchangeValue(field.second));
  return fields;
}

json EntriesOf(const std::vector<StoredObject>& entries) {
  json list = json::array();
  for (const StoredObject& entry : entries) {
    json item = json::object();
    auto& items = item.get_ref<json::object_t&>();
    items.emplace_back("name", entry.name);
    items.emplace_back("fields", FieldsOf(entry));
    list.push_back(std::move(item));
  }
  return list;
}

}  // namespace

bool RunChangeLog::Keep(const PartKey& key) {
  if (before_.count(key)) return true;
  PartState state;
  if (!Read(key, state, /*heads_only=*/false)) return false;
  auto& known = std::get<0>(key) == Section::kIndexing ? flat_ids_ : std_ids_;
  if (state.exists) known.insert(state.id);
  for (const StoredObject& object : state.objects) known.insert(object.id);
  before_.emplace(key, std::move(state));
  return true;
}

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
    std::vector<StoredObject> objects;
    kept = store.ReadObjects(cls, type, nullptr, objects);
    for (const StoredObject& object : objects)
      kept = kept && Keep({Section::kObjects, type, object.name});
  }
  if (kept && id != 0) (flat ? flat_ids_ : std_ids_).insert(id);
  return kept;
}

void RunChangeLog::BeforeMetaWrite(StoreFile& store, const std::string& key) {
  if (&store != std_store_) return;
  if (key == "project") Keep({Section::kProject, 0, ""});
  if (key == "scenario") Keep({Section::kScenario, 0, ""});
}

bool RunChangeLog::Read(const PartKey& key, PartState& state, bool heads_only) const {
  const auto& [section, type, name] = key;
  StoreFile* store = section == Section::kIndexing ? flat_file_ : std_store_;
  state = PartState{};
  if (store == nullptr) return true;
  std::vector<StoredObject> heads;
  auto head = [&](ObjectClass cls, const std::string* only) {
    if (!store->ReadObjects(cls, type, only, heads)) return false;
    state.exists = !heads.empty();
    if (state.exists) state.id = heads.front().id;
    return true;
  };
  switch (section) {
    case Section::kProject:
    case Section::kScenario:
      state.exists = true;
      state.meta = store->Meta(section == Section::kProject ? "project" : "scenario");
      return true;
    case Section::kRecords:
    case Section::kObjects:
      if (!head(section == Section::kRecords ? ObjectClass::kRecord : ObjectClass::kObject,
                section == Section::kObjects ? &name : nullptr))
        break;
      if (!heads_only && state.exists) state.objects.push_back(std::move(heads.front()));
      return true;
    case Section::kItemSets:
    case Section::kIndexing:
      if (!head(ObjectClass::kItemSet, nullptr)) break;
      if (heads_only || !state.exists) return true;
      if (store->ReadObjects(ObjectClass::kEntry, type, nullptr, state.objects)) return true;
      break;
    case Section::kAreas:
      state.exists = true;
      if (heads_only || store->ReadObjects(ObjectClass::kArea, type, nullptr, state.objects))
        return true;
      break;
  }
  return false;
}

json RunChangeLog::Document(const PartKey& key, const PartState& state) const {
  const auto& [section, type, name] = key;
  json document = json::object();
  if (!state.exists) return document;
  switch (section) {
    case Section::kProject:
      document["project"] = state.meta;
      break;
    case Section::kScenario:
      document["scenario"] = state.meta;
      break;
    case Section::kRecords:
      document["records"][std::to_string(type)] =
          state.objects.empty() ? json::object() : FieldsOf(state.objects.front());
      break;
    case Section::kObjects:
      document["objects"][name] =
          state.objects.empty() ? json::object() : FieldsOf(state.objects.front());
      break;
    case Section::kItemSets:
      document["itemsets"][std::to_string(type)] = EntriesOf(state.objects);
      break;
    case Section::kAreas:
      document["areas"] = EntriesOf(state.objects);
      break;
    case Section::kIndexing:
      document["indexing"] = EntriesOf(state.objects);
      break;
  }
  return document;
}

bool RunChangeLog::TakeChangedParts(const PartVisit& visit, std::string& error) {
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
  for (auto part = before_.begin(); part != before_.end(); ++part) {
    PartState now;
    if (!Read(part->first, now, /*heads_only=*/true)) {
      error = std_store_->last_error();
      return false;
    }
    const bool removed = !now.exists;
    order.push_back({std::get<0>(part->first), removed, removed ? part->second.id : now.id, part});
  }
  std::sort(order.begin(), order.end(), [](const Place& a, const Place& b) {
    return std::tie(a.section, a.removed, a.id) < std::tie(b.section, b.removed, b.id);
  });
  for (const Place& place : order) {
    PartState now;
    if (!Read(place.part->first, now, /*heads_only=*/false)) {
      error = std_store_->last_error();
      return false;
    }
    PartState was = std::move(place.part->second);
    visit(Document(place.part->first, was), Document(place.part->first, now));
  }
  before_.clear();
  std_ids_.clear();
  flat_ids_.clear();
  return true;
}

}  // namespace zu
