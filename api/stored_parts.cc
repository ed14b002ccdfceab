/*
 * Applies recorded changes straight to the objects in the two stores, rewriting only those a part
 * names. PartsInPlace decides whether a list of parts suits this: each must change values without
 * adding, removing or moving anything. ApplyStoredPart then takes one such part, finds its objects
 * and passes their fields through Rewrite, where ApplyDelta checks and sets them. It relies on the
 * shape PartsInPlace checked, so that call has to come first.
 */
#include "api/stored_parts.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "api/history_parts.h"
#include "host/interchange.h"
#include "host/interchange_form.h"

namespace zel_api {
namespace {

using nlohmann::ordered_json;

// Where a part's member lives: its store, class and type, and its name (a
// record's and an entry's set's is "").
struct Place {
  // The defaults describe a record in the standard store, so PlaceOf fills in only the type for
  // one. of_entries is true when the part covers a set of entries rather than a single object.
  bool std_store = true;
  zu::ObjectClass cls = zu::ObjectClass::kRecord;
  int type = 0;
  std::string name;
  bool of_entries = false;
};

// Nine digits at most keep the number within an int: 999999999 fits, while ten digits could
// overflow. The key must be a string, which PlaceOf checks first; type may hold a partial number
// when this returns false.
bool TypeCode(const ordered_json& key, int& type) {
  const std::string& text = key.get_ref<const std::string&>();
  if (text.empty() || text.size() > 9) return false;
  type = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return false;
    type = type * 10 + (digit - '0');
  }
  return true;
}

// The place of a part's member; false for a part that names none of them.
bool PlaceOf(const ordered_json& at, Place& place) {
  // Two steps name a section and a key, as in ["records", "12"] for the record of type 12; one
  // step names a whole section, as in ["indexing"], the only one kept in the flat file.
  if (!at.is_array() || at.empty() || at.size() > 2) return false;
  for (const ordered_json& step : at)
    if (!step.is_string()) return false;
  const std::string& section = at[0].get_ref<const std::string&>();
  if (at.size() == 2) {
    if (section == "records") return TypeCode(at[1], place.type);
    if (section == "objects") {
      place.cls = zu::ObjectClass::kObject;
      place.name = at[1].get<std::string>();
      return true;
    }
    if (section == "itemsets") {
      place.cls = zu::ObjectClass::kEntry;
      place.of_entries = true;
      return TypeCode(at[1], place.type);
    }
    return false;
  }
  place.of_entries = true;
  if (section == "areas") {
    place.cls = zu::ObjectClass::kArea;
    place.type = zu::kAreaType;
    return true;
  }
  if (section == "indexing") {
    place.std_store = false;
    place.cls = zu::ObjectClass::kEntry;
    place.type = zu::kLocationIndexSet;
    return true;
  }
  return false;
}

// A text part sets the project or scenario text, which is stored as metadata and not as an
// object's field.
bool IsText(const ordered_json& part) {
  if (!part.is_object() || !part.contains("at") || !part["at"].is_array() || part["at"].size() != 1)
    return false;
  const ordered_json& at = part["at"];
  return at[0].is_string() && (at[0] == "project" || at[0] == "scenario") &&
         part.contains("before") && part["before"].is_string() && part.contains("after") &&
         part["after"].is_string();
}

// A fields change must belong to a single object and an entries change to a set. The set's count
// must match on both sides and each entry must keep its position: an entry going from 2 to 3 is
// refused even when the count stays 5.
bool InPlace(const ordered_json& part) {
  if (IsText(part)) return true;
  Place place;
  if (!IsDelta(part) || !part.contains("at") || !PlaceOf(part["at"], place)) return false;
  if (part.contains("fields")) return !place.of_entries;
  if (!place.of_entries || !part.contains("count_before") || !part.contains("count_after") ||
      part["count_before"] != part["count_after"] || !part["entries"].is_array())
    return false;
  // A missing at_after reads as null, so it does not match a numeric at_before and the part is
  // refused.
  for (const ordered_json& edit : part["entries"])
    if (!edit.is_object() || !edit.contains("fields") || !edit.contains("at_before") ||
        edit["at_before"] != edit.value("at_after", ordered_json()))
      return false;
  return true;
}

ordered_json FieldsJson(const std::vector<zu::Field>& fields) {
  ordered_json object = ordered_json::object();
  for (const zu::Field& field : fields) object[field.first] = zu::InterchangeValue(field.second);
  return object;
}

// Reads the object id's fields, lets change set them, and stores them again.
template <typename Change>
bool Rewrite(zu::StoreFile& store, std::int64_t id, std::string& why, Change change) {
  // The store is written only at the end, so when change or the conversion back fails, the object
  // keeps its stored values.
  std::vector<zu::Field> fields;
  if (!store.LoadFields(id, fields)) {
    why = "its values cannot be read: " + store.last_error();
    return false;
  }
  ordered_json object = FieldsJson(fields);
  if (!change(object)) return false;
  if (!zu::FieldsOfInterchange(std::move(object), fields, why)) return false;
  if (!store.SaveFields(id, fields)) {
    why = "its values cannot be stored: " + store.last_error();
    return false;
  }
  return true;
}

}  // namespace

bool PartsInPlace(const ordered_json& parts) {
  if (!parts.is_array()) return false;
  // An empty list passes, as there is nothing in it that could move.
  for (const ordered_json& part : parts)
    if (!InPlace(part)) return false;
  return true;
}

// left is the side the store should hold now and wanted the side to write: "after" and "before"
// take a change back, the reverse makes it again. On false, either expected and now show a value
// that differs, or why gives the reason. force skips the comparison with left.
bool ApplyStoredPart(zu::StoreFile& std_store, zu::StoreFile& flat_file, const ordered_json& part,
                     const char* left, const char* wanted, bool force, ordered_json& expected,
                     ordered_json& now, std::string& why) {
  expected = now = nullptr;
  const ordered_json& at = part["at"];
  if (IsText(part)) {
    const std::string key = at[0].get<std::string>();
    const std::string holds = std_store.Meta(key);
    if (!force && holds != part[left].get<std::string>()) {
      expected = part[left];
      now = holds;
      return false;
    }
    if (!std_store.SetMeta(key, part[wanted].get<std::string>())) {
      why = "the project's " + key + " cannot be stored: " + std_store.last_error();
      return false;
    }
    return true;
  }
  Place place;
  PlaceOf(at, place);
  // The result of PlaceOf is not tested because PartsInPlace has already accepted the same place.
  zu::StoreFile& store = place.std_store ? std_store : flat_file;
  if (!place.of_entries) {
    const std::int64_t id = store.FindObject(place.cls, place.type, place.name);
    if (id == 0) {
      if (force) return true;  // nothing left to set back
      why = at.dump() + " was removed since";
      return false;
    }
    return Rewrite(store, id, why, [&](ordered_json& fields) {
      return ApplyDelta(&fields, part, left, wanted, force, expected, now, why);
    });
  }
  // With left "after" these are count_after and at_after.
  const std::string count_left = std::string("count_") + left, at_left = std::string("at_") + left;
  const std::vector<std::pair<std::string, std::int64_t>> entries =
      store.ObjectNamesAndIds(place.cls, place.type);
  // Recorded positions mean something only while the set has its recorded size, so a different
  // count stops the part before any entry is written.
  if (!force && part[count_left] != entries.size()) {
    why = at.dump() + " had entries added or removed since";
    return false;
  }
  for (const ordered_json& edit : part["entries"]) {
    if (!edit.contains("name") || !edit["name"].is_string() || !edit[at_left].is_number_integer()) {
      why = "its history entry is damaged (an entry's change without its place)";
      return false;
    }
    const std::string& name = edit["name"].get_ref<const std::string&>();
    const long long position = edit[at_left].get<long long>();
    std::int64_t id = 0;
    // Position and name must both match, so an entry that was moved or replaced is not taken for
    // the recorded one. With force the name alone is enough.
    if (position >= 0 && position < static_cast<long long>(entries.size()) &&
        entries[position].first == name)
      id = entries[position].second;
    else if (force)
      id = store.FindObject(place.cls, place.type, name);
    // The entry alone, as a list of one that it heads.
    ordered_json one = edit;
    // ApplyDelta expects a list, but only this entry is loaded. An edit at position 7 of 40 is
    // therefore restated as position 0 of 1, which fits the one-element list built below.
    one["at_before"] = one["at_after"] = 0;
    const ordered_json alone = {{"at", at},
                                {"count_before", 1},
                                {"count_after", 1},
                                {"entries", ordered_json::array({std::move(one)})}};
    if (id == 0) {
      if (force) continue;
      // The empty list stands for the entry not found, so ApplyDelta fills in the report of the
      // mismatch; no object is rewritten.
      ordered_json none = ordered_json::array();  // not where the run left it
      return ApplyDelta(&none, alone, left, wanted, false, expected, now, why);
    }
    const bool applied = Rewrite(store, id, why, [&](ordered_json& fields) {
      ordered_json list = ordered_json::array({{{"name", name}, {"fields", std::move(fields)}}});
      if (!ApplyDelta(&list, alone, left, wanted, force, expected, now, why)) return false;
      // The fields were moved into the list, so they have to be moved back for Rewrite to store
      // them. On failure that is not needed, since Rewrite returns without saving.
      fields = std::move(list[0]["fields"]);
      return true;
    });
    // Entries saved earlier in this loop stay written when a later one fails; nothing here takes
    // them back.
    if (!applied) return false;
  }
  return true;
}

}  // namespace zel_api
