#include "host/interchange.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "host/czu_object.h"
#include "host/project_run.h"
#include "host/store_file.h"

namespace zu {
namespace {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr const char* kStandardBasisStore = "STD";
constexpr const char* kFlatFileName = "INDEXING.DAT";
constexpr int kLocationIndexRecord = 24026;
constexpr int kLocationIndexSet = 24033;
constexpr int kAreaType = 155;

// A read error: where in the file, and what is wrong there.
struct BadInput {
  std::string place;
  std::string what;
};

std::string Place(const std::string& parent, const std::string& key) {
  return parent.empty() ? key : parent + "/" + key;
}

Value ReadValue(const json& node, const std::string& place) {
  if (node.is_string()) return Value::Text(node.get<std::string>());
  if (node.is_number()) return Value::Number(node.get<double>());
  if (node.is_array()) {
    std::vector<std::string> items;
    for (const json& item : node) {
      if (!item.is_string()) throw BadInput{place, "a list holds only texts"};
      items.push_back(item.get<std::string>());
    }
    return Value::List(std::move(items));
  }
  if (node.is_object() && node.size() == 2 && node.contains("value") && node.contains("units") &&
      node["value"].is_number() && node["units"].is_string()) {
    return Value::Number(node["value"].get<double>(), node["units"].get<std::string>());
  }
  throw BadInput{place, "a value of no known kind (text, number, {\"value\", \"units\"} or list)"};
}

std::vector<Field> ReadFields(const json& node, const std::string& place) {
  if (!node.is_object()) throw BadInput{place, "expected an object of named values"};
  std::vector<Field> fields;
  for (auto it = node.begin(); it != node.end(); ++it) {
    fields.emplace_back(it.key(), ReadValue(it.value(), Place(place, it.key())));
  }
  return fields;
}

int ReadTypeCode(const std::string& key, const std::string& place) {
  int code = 0;
  auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), code);
  if (key.empty() || error != std::errc() || end != key.data() + key.size() || code < 0)
    throw BadInput{place, "the type code \"" + key + "\" is not a number"};
  return code;
}

void Write(StoreFile& store, ObjectClass cls, int type, const std::string& name,
           const std::vector<Field>& fields, const std::string& place) {
  if (store.FindObject(cls, type, name)) throw BadInput{place, "\"" + name + "\" is given twice"};
  const std::int64_t id = store.EnsureObject(cls, type, name);
  if (id == 0 || !store.SaveFields(id, fields)) throw BadInput{place, store.last_error()};
}

// Named entries: [{"name": ..., "fields": {...}}, ...].
void ReadEntries(const json& node, const std::string& place, StoreFile& store, ObjectClass cls,
                 int type) {
  if (!node.is_array()) throw BadInput{place, "expected a list of entries"};
  for (std::size_t i = 0; i < node.size(); ++i) {
    const json& entry = node[i];
    const std::string here = Place(place, std::to_string(i));
    if (!entry.is_object()) throw BadInput{here, "an entry must be an object"};
    if (!entry.contains("name") || !entry["name"].is_string())
      throw BadInput{here, "an entry without a name"};
    for (auto it = entry.begin(); it != entry.end(); ++it) {
      if (it.key() != "name" && it.key() != "fields")
        throw BadInput{here, "unknown key \"" + it.key() + "\""};
    }
    std::vector<Field> fields;
    if (entry.contains("fields")) fields = ReadFields(entry["fields"], Place(here, "fields"));
    Write(store, cls, type, entry["name"].get<std::string>(), fields, here);
  }
}

// Whole numbers are written without a fraction ("66", not "66.0"); both read
// back as the same number.
json WriteNumber(double number) {
  if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e15)
    return static_cast<std::int64_t>(number);
  return number;
}

json WriteValue(const Value& value) {
  switch (value.kind) {
    case ValueKind::kText:
      return value.text;
    case ValueKind::kNumber:
      if (value.units.empty()) return WriteNumber(value.number);
      return json{{"value", WriteNumber(value.number)}, {"units", value.units}};
    case ValueKind::kList:
      return value.list;
    case ValueKind::kNone:
      break;
  }
  return nullptr;
}

json WriteFields(StoreFile& store, ObjectClass cls, int type, const std::string& name) {
  json object = json::object();
  std::vector<Field> fields;
  store.LoadFields(store.FindObject(cls, type, name), fields);
  for (const Field& field : fields) object[field.first] = WriteValue(field.second);
  return object;
}

json WriteEntries(StoreFile& store, ObjectClass cls, int type) {
  json entries = json::array();
  for (const std::string& name : store.ObjectNames(cls, type)) {
    entries.push_back(json{{"name", name}, {"fields", WriteFields(store, cls, type, name)}});
  }
  return entries;
}

// The parser keeps one value per key, the last: a key given twice in one
// object would drop the earlier value without a word, so such a file is
// refused, naming the object and the key.
class DuplicateKeyCheck {
 public:
  bool operator()(int /*depth*/, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        open_.push_back({event == json::parse_event_t::object_start, {}, {}, 0});
        break;
      case json::parse_event_t::key: {
        Container& object = open_.back();
        object.key = parsed.get<std::string>();
        if (!object.keys.insert(object.key).second)
          throw BadInput{PlaceOfInnermost(), "\"" + object.key + "\" is given twice"};
        break;
      }
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        open_.pop_back();
        CountElement();
        break;
      case json::parse_event_t::value:
        CountElement();
        break;
    }
    return true;
  }

 private:
  // Only what identifies the element being read, so that a deeply nested
  // file costs memory in proportion to its depth.
  struct Container {
    bool object;
    std::set<std::string> keys;
    std::string key;        // of the value being read, in an object
    std::size_t index = 0;  // of the element being read, in an array
  };

  // The place of the innermost open container: the path of keys and indices
  // that leads to it from the document.
  std::string PlaceOfInnermost() const {
    std::string place;
    for (std::size_t i = 0; i + 1 < open_.size(); ++i)
      place = Place(place, open_[i].object ? open_[i].key : std::to_string(open_[i].index));
    return place;
  }
  void CountElement() {
    if (!open_.empty() && !open_.back().object) ++open_.back().index;
  }

  std::vector<Container> open_;
};

json Parse(const std::string& text, const std::string& source) {
  try {
    return json::parse(text, DuplicateKeyCheck());
  } catch (const json::exception& error) {
    // Not only syntax: a number too large for a double (1e999) is refused too.
    throw BadInput{"", std::string("not JSON: ") + error.what()};
  }
  (void)source;
}

std::string Dump(const json& document) {
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// Builds the new store file beside the old one, under a name of this process.
std::string StagingPath(const fs::path& target) {
  return target.string() + ".import-" + std::to_string(getpid());
}

// Makes dir and its missing parents; the directories made, deepest first, so
// that a failed import can take them away again.
std::vector<fs::path> MakeDirectories(const fs::path& dir) {
  std::vector<fs::path> made;
  std::error_code error;
  for (fs::path missing = dir; !missing.empty() && !fs::exists(missing, error);
       missing = missing.parent_path()) {
    made.push_back(missing);
    if (missing == missing.parent_path()) break;
  }
  fs::create_directories(dir, error);
  return made;
}

// What the system said about a directory, for a message: empty when nothing.
std::string DirectoryError(const std::error_code& error) {
  return error ? " (" + error.message() + ")" : std::string();
}

// Removes the directories a failed import made, as far as they are still empty.
void RemoveMadeDirectories(const std::vector<fs::path>& made) {
  std::error_code error;
  for (const fs::path& dir : made) fs::remove(dir, error);
}

void RemoveQuietly(const std::string& path) {
  std::error_code error;
  fs::remove(path, error);
  fs::remove(path + "-journal", error);
}

InterchangeResult Failure(const std::string& source, const BadInput& bad) {
  InterchangeResult result;
  result.ok = false;
  result.error = source + ": " + (bad.place.empty() ? std::string() : bad.place + ": ") + bad.what;
  return result;
}

void ReadProject(const json& document, StoreFile& std_store, StoreFile& flat_file) {
  if (!document.is_object()) throw BadInput{"", "a project file is a JSON object"};
  for (auto it = document.begin(); it != document.end(); ++it) {
    const std::string& key = it.key();
    const json& node = it.value();
    if (key == "project" || key == "scenario") {
      if (!node.is_string()) throw BadInput{key, "expected a text"};
      std_store.SetMeta(key, node.get<std::string>());
    } else if (key == "records") {
      if (!node.is_object()) throw BadInput{key, "expected an object by type code"};
      for (auto record = node.begin(); record != node.end(); ++record) {
        const std::string place = Place(key, record.key());
        Write(std_store, ObjectClass::kRecord, ReadTypeCode(record.key(), place), "",
              ReadFields(record.value(), place), place);
      }
    } else if (key == "itemsets") {
      if (!node.is_object()) throw BadInput{key, "expected an object by type code"};
      for (auto set = node.begin(); set != node.end(); ++set) {
        const std::string place = Place(key, set.key());
        const int type = ReadTypeCode(set.key(), place);
        Write(std_store, ObjectClass::kItemSet, type, "", {}, place);
        ReadEntries(set.value(), place, std_store, ObjectClass::kEntry, type);
      }
    } else if (key == "areas") {
      ReadEntries(node, key, std_store, ObjectClass::kArea, kAreaType);
    } else if (key == "objects") {
      if (!node.is_object()) throw BadInput{key, "expected an object by object name"};
      for (auto object = node.begin(); object != node.end(); ++object) {
        const std::string place = Place(key, object.key());
        Write(std_store, ObjectClass::kObject, 0, object.key(), ReadFields(object.value(), place),
              place);
      }
    } else if (key == "indexing") {
      Write(flat_file, ObjectClass::kItemSet, kLocationIndexSet, "", {}, key);
      ReadEntries(node, key, flat_file, ObjectClass::kEntry, kLocationIndexSet);
    } else {
      throw BadInput{key, "unknown section"};
    }
  }
  // The flat file always carries its location-index record.
  if (!flat_file.FindObject(ObjectClass::kRecord, kLocationIndexRecord, ""))
    Write(flat_file, ObjectClass::kRecord, kLocationIndexRecord, "", {}, "indexing");
}

}  // namespace

InterchangeResult ImportProject(const std::string& dir, const std::string& json_text,
                                const std::string& source) {
  std::error_code error;
  std::vector<fs::path> made;
  const fs::path std_path = fs::path(dir) / kStandardBasisStore;
  const fs::path flat_path = fs::path(dir) / kFlatFileName;
  const std::string std_stage = StagingPath(std_path);
  const std::string flat_stage = StagingPath(flat_path);
  try {
    // A bad file makes nothing, not even the directory.
    const json document = Parse(json_text, source);
    made = MakeDirectories(dir);
    // The form that reports through error: a name too long for the system
    // would otherwise throw past every caller.
    if (!fs::is_directory(dir, error))
      throw BadInput{"", "cannot make the directory " + dir + DirectoryError(error)};
    {
      auto std_store = StoreFile::CreateFresh(std_stage);
      auto flat_file = StoreFile::CreateFresh(flat_stage);
      if (!std_store || !flat_file) throw BadInput{"", "cannot create the store in " + dir};
      if (!std_store->BeginBatch() || !flat_file->BeginBatch())
        throw BadInput{"", "cannot write the store in " + dir};
      ReadProject(document, *std_store, *flat_file);
      if (!std_store->CommitBatch() || !flat_file->CommitBatch())
        throw BadInput{"", "cannot write the store: " + std_store->last_error()};
    }
    // The old files are swapped out under a run's lock: a relocation of the
    // project ends before, and one that waits opens the new files after.
    // A project whose store cannot be opened is replaced all the same.
    ProjectRun hold(dir);
    if (!hold.Started() && hold.Busy()) throw BadInput{"", hold.error()};
    StoreFile::Forget(std_path.string());
    StoreFile::Forget(flat_path.string());
    fs::rename(std_stage, std_path, error);
    if (!error) fs::rename(flat_stage, flat_path, error);
    if (error) throw BadInput{"", "cannot replace the store in " + dir + ": " + error.message()};
  } catch (const BadInput& bad) {
    RemoveQuietly(std_stage);
    RemoveQuietly(flat_stage);
    RemoveMadeDirectories(made);
    return Failure(source, bad);
  }
  return {};
}

InterchangeResult ExportProject(const std::string& dir, std::string& json_text) {
  auto std_store = StoreFile::Open((fs::path(dir) / kStandardBasisStore).string(), false);
  if (!std_store) return Failure(dir, {"", "no project store here"});
  json document = json::object();
  document["project"] = std_store->Meta("project");
  document["scenario"] = std_store->Meta("scenario");
  json records = json::object();
  for (const auto& [type, name] : std_store->Objects(ObjectClass::kRecord))
    records[std::to_string(type)] = WriteFields(*std_store, ObjectClass::kRecord, type, name);
  document["records"] = records;
  json itemsets = json::object();
  for (const auto& [type, name] : std_store->Objects(ObjectClass::kItemSet))
    itemsets[std::to_string(type)] = WriteEntries(*std_store, ObjectClass::kEntry, type);
  document["itemsets"] = itemsets;
  document["areas"] = WriteEntries(*std_store, ObjectClass::kArea, kAreaType);
  json objects = json::object();
  for (const auto& [type, name] : std_store->Objects(ObjectClass::kObject))
    objects[name] = WriteFields(*std_store, ObjectClass::kObject, type, name);
  document["objects"] = objects;
  auto flat_file = StoreFile::Open((fs::path(dir) / kFlatFileName).string(), false);
  if (flat_file && flat_file->FindObject(ObjectClass::kItemSet, kLocationIndexSet, ""))
    document["indexing"] = WriteEntries(*flat_file, ObjectClass::kEntry, kLocationIndexSet);
  json_text = Dump(document);
  return {};
}

InterchangeResult ImportObjectDatabase(const std::string& store_path, const std::string& json_text,
                                       const std::string& source) {
  const std::string stage = StagingPath(store_path);
  std::error_code error;
  std::vector<fs::path> made;
  try {
    const json document = Parse(json_text, source);
    if (!document.is_object()) throw BadInput{"", "a relocation database file is a JSON object"};
    if (fs::path(store_path).has_parent_path())
      made = MakeDirectories(fs::path(store_path).parent_path());
    {
      auto store = StoreFile::CreateFresh(stage);
      if (!store || !store->BeginBatch())
        throw BadInput{"", "cannot create the store " + store_path};
      for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != "objects") throw BadInput{it.key(), "unknown section"};
        if (!it.value().is_object()) throw BadInput{"objects", "expected an object by object name"};
        for (auto object = it.value().begin(); object != it.value().end(); ++object) {
          const std::string place = Place("objects", object.key());
          Write(*store, ObjectClass::kObject, 0, object.key(), ReadFields(object.value(), place),
                place);
        }
      }
      if (!store->CommitBatch())
        throw BadInput{"", "cannot write the store: " + store->last_error()};
    }
    StoreFile::Forget(store_path);
    fs::rename(stage, store_path, error);
    if (error)
      throw BadInput{"", "cannot replace the store " + store_path + ": " + error.message()};
  } catch (const BadInput& bad) {
    RemoveQuietly(stage);
    RemoveMadeDirectories(made);
    return Failure(source, bad);
  }
  return {};
}

InterchangeResult ExportObjectDatabase(const std::string& store_path, std::string& json_text) {
  auto store = StoreFile::Open(store_path, false);
  if (!store) return Failure(store_path, {"", "no relocation database here"});
  json objects = json::object();
  for (const auto& [type, name] : store->Objects(ObjectClass::kObject))
    objects[name] = WriteFields(*store, ObjectClass::kObject, type, name);
  json_text = Dump(json{{"objects", objects}});
  return {};
}

}  // namespace zu
