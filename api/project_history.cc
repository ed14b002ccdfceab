/*
 * Turns a run's effect on a project into parts that hold a value before and after, and uses them
 * to undo, redo or rebuild earlier states. A part's "at" names a section, or a section and a
 * member. Parts come from comparing two exports (PartsOfRun) or from a run's change log through
 * RunParts, where Begin and End bracket a logged part and Finish closes the record. UndoRuns works
 * out from the history which runs stand, sets their parts back in the stores or in an exported
 * document, and adds an entry of its own. ProjectAfterEntry does the like backwards in memory.
 */
#include "api/project_history.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

#include "api/history_parts.h"
#include "api/stored_parts.h"
#include "host/interchange.h"
#include "host/interchange_form.h"
#include "host/interrupt.h"
#include "host/path_text.h"
#include "host/project_history.h"
#include "host/project_run.h"
#include "host/store_file.h"
#include "host/system_constants.h"
#include "zel/zel.h"

namespace zel_api {
namespace {

using nlohmann::ordered_json;

// Sections whose members are parts of their own; every other section is one
// part whole (areas and the location index are lists whose entries are
// matched by name, the project and scenario names are texts).
bool Keyed(const std::string& section) {
  // IsKeyed says the same of the log's section values. The two must agree, or parts made from
  // exports and parts made from a run's log would differ in shape.
  return section == "records" || section == "itemsets" || section == "objects";
}

// One lasting empty object, so that a comparison can refer to a missing side without copying the
// side that is there.
const ordered_json& NoObject() {
  static const ordered_json empty = ordered_json::object();
  return empty;
}

std::map<std::string, long long> Positions(const ordered_json& object) {
  std::map<std::string, long long> positions;
  long long i = 0;
  if (object.is_object())
    for (const auto& item : object.items()) positions[item.key()] = i++;
  return positions;
}

std::vector<std::string> Keys(const ordered_json& object) {
  std::vector<std::string> keys;
  if (object.is_object())
    for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// A run may make a member anew, which moves it to the end of its section:
// the section's order on either side, when they differ (of the members both
// sides have), is a part of its own.
void AddOrder(const ordered_json& before, const ordered_json& after, const ordered_json& at,
              ordered_json& parts) {
  // Members on one side alone are left out of the comparison: a, b, c against a, c, d compares a,
  // c with a, c and adds nothing, while a, b, c against a, c, b adds an order part.
  std::vector<std::string> old_keys, new_keys;
  for (const std::string& key : Keys(before))
    if (after.is_object() && after.contains(key)) old_keys.push_back(key);
  for (const std::string& key : Keys(after))
    if (before.is_object() && before.contains(key)) new_keys.push_back(key);
  if (old_keys == new_keys) return;
  parts.push_back(
      {{"at", at}, {"order", true}, {"order_before", Keys(before)}, {"order_after", Keys(after)}});
}

// The members of section in the order of keys; members keys does not name
// keep their order after them.
void Reorder(ordered_json& section, const ordered_json& keys) {
  if (!section.is_object() || !keys.is_array()) return;
  ordered_json rebuilt = ordered_json::object();
  // ordered_json keeps an object as a vector of pairs. Appending to it directly skips the search
  // for an equal key that operator[] would make for each member.
  auto& items = rebuilt.get_ref<ordered_json::object_t&>();
  for (const ordered_json& key : keys) {
    if (!key.is_string()) continue;
    const auto found = section.find(key.get<std::string>());
    // Moving the value out leaves its key in section; the loop below passes that key over because
    // rebuilt already has it.
    if (found != section.end()) items.emplace_back(key.get<std::string>(), std::move(*found));
  }
  for (auto& item : section.items())
    if (!rebuilt.contains(item.key())) items.emplace_back(item.key(), std::move(item.value()));
  section = std::move(rebuilt);
}

bool IsOrder(const ordered_json& part) {
  return part.is_object() && part.contains("order") && part["order"] == true;
}

// Adds the parts of before[...] and after[...] that differ: each member of
// after in its order, then those only before has.
void AddParts(const ordered_json& before, const ordered_json& after, ordered_json at,
              ordered_json& parts, bool keyed_below) {
  // keyed_below is true at the top level alone: there a keyed section is taken member by member,
  // and the nested call, given false, compares each member whole. This is why "at" has one or two
  // steps.
  const std::map<std::string, long long> before_at = Positions(before);
  long long index = 0;
  for (const auto& item : after.items()) {
    ordered_json here = at;
    here.push_back(item.key());
    const auto old = before_at.find(item.key());
    // Looked up in the map first, because operator[] on a const object requires the key to be
    // there.
    const ordered_json* old_value = old == before_at.end() ? nullptr : &before[item.key()];
    if (keyed_below && Keyed(item.key())) {
      const ordered_json& old_section =
          old_value && old_value->is_object() ? *old_value : NoObject();
      AddParts(old_section, item.value(), here, parts, false);
      AddOrder(old_section, item.value(), here, parts);
    } else if (!old_value || *old_value != item.value()) {
      parts.push_back(MemberPart(here, old_value ? *old_value : ordered_json(),
                                 old_value ? old->second : 0, item.value(), index));
    }
    // Counted for unchanged members too: the index is a place in the whole object, not among the
    // differences.
    ++index;
  }
  for (const auto& item : before.items()) {
    if (after.contains(item.key())) continue;
    ordered_json here = at;
    here.push_back(item.key());
    // A keyed section that is gone is compared with an empty object, so each of its members
    // becomes a part of its own.
    if (keyed_below && Keyed(item.key()) && item.value().is_object()) {
      AddParts(item.value(), NoObject(), here, parts, false);
      continue;
    }
    // There is no "after" key: Apply and ChangesOfParts read a missing side as a member that did
    // not exist there.
    parts.push_back(
        {{"at", here}, {"before", item.value()}, {"index_before", before_at.at(item.key())}});
  }
}

bool WellFormed(const ordered_json& part) {
  // Apply and ChangesOfParts read at[0] and at[1] as strings without looking again, so a part from
  // a stored history has to pass here first.
  if (!part.is_object() || !part.contains("at") || !part["at"].is_array()) return false;
  const ordered_json& at = part["at"];
  if (at.empty() || at.size() > 2) return false;
  for (const ordered_json& step : at)
    if (!step.is_string()) return false;
  return true;
}

// The value at the part's place in document, nullptr when there is none.
const ordered_json* ValueAt(const ordered_json& document, const ordered_json& at) {
  const ordered_json* node = &document;
  // An empty at gives the document itself. A step into something that is not an object, or to a
  // key it lacks, gives nullptr.
  for (const ordered_json& step : at) {
    if (!node->is_object()) return nullptr;
    const auto found = node->find(step.get<std::string>());
    if (found == node->end()) return nullptr;
    node = &*found;
  }
  return node;
}

// Sets (or, value null, removes) the member key of object, a member that is
// not there yet going to position index.
void SetMember(ordered_json& object, const std::string& key, const ordered_json* value,
               long long index) {
  // The section may have been missing, in which case the caller's operator[] has just left a null
  // here.
  if (!object.is_object()) object = ordered_json::object();
  if (!value) {
    object.erase(key);
    return;
  }
  // A member that is already there keeps its place, and index is not used.
  if (object.contains(key)) {
    object[key] = *value;
    return;
  }
  ordered_json rebuilt = ordered_json::object();
  auto& items = rebuilt.get_ref<ordered_json::object_t&>();
  long long i = 0;
  bool placed = false;
  for (auto& item : object.items()) {
    // Inserting x at 1 into a, b, c gives a, x, b, c. An index that no member has, such as -1 or
    // one past the end, leads to the append after the loop.
    if (i++ == index) {
      items.emplace_back(key, *value);
      placed = true;
    }
    items.emplace_back(item.key(), std::move(item.value()));
  }
  if (!placed) items.emplace_back(key, *value);
  object = std::move(rebuilt);
}

// A document that holds value at "at" alone (nothing when value is null).
ordered_json Alone(const ordered_json& at, const ordered_json* value) {
  ordered_json document = ordered_json::object();
  if (!value) return document;
  if (at.size() == 1)
    document[at[0].get<std::string>()] = *value;
  else
    document[at[0].get<std::string>()][at[1].get<std::string>()] = *value;
  return document;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Describe(const Change& change) {
  std::string where = change.card;
  if (!change.set.empty()) where += " " + Quoted(change.set);
  if (!change.entry.empty()) where += ", entry " + Quoted(change.entry);
  if (!change.field.empty()) where += ", " + Quoted(change.field);
  return where;
}

// What a refusal says of the value at "at" that holds now where the run left
// expected: the first value that differs, named.
std::string ChangedSince(const ordered_json& at, const ordered_json* expected,
                         const ordered_json* now) {
  // The comparison goes from what the run left to what is there now, so first.before is the run's
  // value and first.after the present one. When DiffProjects finds nothing to name, the place is
  // given as JSON instead.
  const std::vector<Change> differences = DiffProjects(Alone(at, expected), Alone(at, now));
  if (differences.empty()) return at.dump() + " was changed since";
  const Change& first = differences.front();
  return Describe(first) + " was changed since: it holds " +
         Quoted(first.after.empty() ? "(nothing)" : first.after) + ", the run left " +
         Quoted(first.before.empty() ? "(nothing)" : first.before);
}

// Checks that document holds, at every part, the value the side `left` has,
// and sets the side `wanted`; false with the first value that differs named in
// why (then document is partly set: the caller drops it).
bool Apply(ordered_json& document, const ordered_json& parts, const char* left, const char* wanted,
           bool force, std::string& why) {
  // For an undo, left is "after" and wanted "before"; for a redo they change places. With force, a
  // whole value that has changed since is overwritten instead of refused.
  for (const ordered_json& part : parts) {
    if (!WellFormed(part)) {
      why = "its history entry is damaged (a part without its place)";
      return false;
    }
    const ordered_json& at = part["at"];
    if (IsOrder(part)) continue;
    if (IsDelta(part)) {
      // The cast only takes off the const that ValueAt adds, as document itself is not const. The
      // pointer is null when the place is gone.
      ordered_json* value = const_cast<ordered_json*>(ValueAt(document, at));
      ordered_json expected, now;
      if (ApplyDelta(value, part, left, wanted, force, expected, now, why)) continue;
      // A filled expected means that the values differ, and the message is made from the two;
      // otherwise why stays as ApplyDelta left it.
      if (!expected.is_null()) why = ChangedSince(at, &expected, &now);
      return false;
    }
    const ordered_json* now = ValueAt(document, at);
    const ordered_json* expected = part.contains(left) ? &part[left] : nullptr;
    // Absent on both sides counts as a match: a member the run removed must still be missing when
    // the run is undone.
    const bool holds = (!now && !expected) || (now && expected && *now == *expected);
    if (!holds && !force) {
      why = ChangedSince(at, expected, now);
      return false;
    }
    const ordered_json* value = part.contains(wanted) ? &part[wanted] : nullptr;
    const std::string index_key = std::string("index_") + wanted;
    // A position that is missing or no whole number becomes -1, which SetMember takes as the end
    // of the section.
    const long long index = part.contains(index_key) && part[index_key].is_number_integer()
                                ? part[index_key].get<long long>()
                                : -1;
    if (at.size() == 1) {
      SetMember(document, at[0].get<std::string>(), value, index);
    } else {
      // operator[] makes the section when the document has none, so a member can be put back into
      // a section that was removed.
      ordered_json& section = document[at[0].get<std::string>()];
      SetMember(section, at[1].get<std::string>(), value, index);
    }
  }
  // The order comes back once every member is there.
  const std::string order_key = std::string("order_") + wanted;
  // Order parts are not compared with the present order and so cause no refusal; Reorder puts
  // members added since then at the end.
  for (const ordered_json& part : parts)
    if (IsOrder(part) && part.contains(order_key) &&
        document.contains(part["at"][0].get<std::string>()))
      Reorder(document[part["at"][0].get<std::string>()], part[order_key]);
  return true;
}

std::string StorePath(const std::string& dir) {
  return zu::TextOf(zu::PathOf(dir) / kFlatFileName);
}

Outcome ExportDocument(const std::string& dir, ordered_json& document) {
  std::string text;
  const zu::Status exported = zu::ExportProject(dir, text, /*with_history=*/false);
  if (!exported.ok)
    return Outcome::Fail(exported.code == zu::StatusCode::kBusy ? ZEL_BUSY : ZEL_WRITE_ERROR,
                         exported.error);
  document = ordered_json::parse(text, nullptr, false);
  if (document.is_discarded())
    return Outcome::Fail(ZEL_INTERNAL, dir + ": the project's export cannot be read back");
  return Outcome::Ok();
}

long long NumberOf(const ordered_json& entry) { return entry.value("n", 0LL); }

// The entry's command; "" when it has none (an entry of a file may lack it).
std::string CommandOf(const ordered_json& entry) {
  const auto command = entry.find("command");
  return command != entry.end() && command->is_string() ? command->get<std::string>() : "";
}

bool IsImport(const ordered_json& entry) { return CommandOf(entry) == zu::kImportCommand; }

// A run that undo can take back: one with parts that is neither an undo nor
// a redo.
bool IsRun(const ordered_json& entry) {
  // StatesOf asks IsImport first, so an import that has parts is not counted as a run.
  return entry.contains("parts") && !entry.contains("undoes") && !entry.contains("redoes");
}

struct RunStates {
  long long last_import = 0;
  std::map<long long, bool> applied;  // by run number, after the last import
};

RunStates StatesOf(const std::vector<ordered_json>& entries) {
  // Replays the history from its first entry. Runs 1 and 2 followed by an entry 3 that undoes 2
  // leave 1 applied and 2 not; a later entry that redoes 2 makes it applied again.
  RunStates states;
  for (const ordered_json& entry : entries) {
    const long long n = NumberOf(entry);
    if (IsImport(entry)) {
      // An import replaces the project, so the runs before it are forgotten and can be neither
      // undone nor redone.
      states.last_import = n;
      states.applied.clear();
    } else if (IsRun(entry)) {
      states.applied[n] = true;
    }
    for (const char* key : {"undoes", "redoes"}) {
      if (!entry.contains(key) || !entry[key].is_array()) continue;
      for (const ordered_json& taken : entry[key]) {
        if (!taken.is_number_integer()) continue;
        // A number that is not in the map, such as a run before the last import, is passed over
        // rather than added.
        const auto run = states.applied.find(taken.get<long long>());
        if (run != states.applied.end()) run->second = std::string(key) == "redoes";
      }
    }
  }
  return states;
}

// Undo goes back from the newest applied run, so that later changes to the same value come off
// first. With runs 1, 2 and 4 applied, to = 1 gives 4, 2, and a to below 0 gives 4 alone.
std::vector<long long> Targets(const RunStates& states, const UndoRequest& request) {
  std::vector<long long> targets;
  if (!request.redo) {
    for (auto run = states.applied.rbegin(); run != states.applied.rend(); ++run) {
      if (!run->second) continue;
      if (request.to >= 0 && run->first <= request.to) break;
      targets.push_back(run->first);
      if (request.to < 0) break;
    }
    return targets;
  }
  // Redo takes undone runs newer than the last applied one, oldest first. With 1 applied and 2 and
  // 4 undone, it gives 2, or 2, 4 for to = 4. Once a newer run, say 9, is applied, 2 and 4 are no
  // longer offered. The map is sorted by number, so the last assignment is the highest.
  long long last_applied = states.last_import;
  for (const auto& [n, applied] : states.applied)
    if (applied) last_applied = n;
  for (const auto& [n, applied] : states.applied) {
    if (n <= last_applied || applied) continue;
    if (request.to >= 0 && n > request.to) break;
    targets.push_back(n);
    if (request.to < 0) break;
  }
  return targets;
}

std::string Numbers(const std::vector<long long>& numbers) {
  std::string text;
  for (const long long n : numbers) text += (text.empty() ? "" : ", ") + std::to_string(n);
  return text;
}

}  // namespace

namespace {

using Section = zu::RunChangeLog::Section;

// The record the locations are read from.
constexpr int kLocationRecord = 2230;

// The document's top-level keys, in the order the export writes them; each
// is a part's position there.
struct SectionPlace {
  Section section;
  const char* key;
  long long index;
};
constexpr SectionPlace kSectionPlaces[] = {
    {Section::kProject, "project", 0},   {Section::kScenario, "scenario", 1},
    {Section::kRecords, "records", 2},   {Section::kItemSets, "itemsets", 3},
    {Section::kAreas, "areas", 4},       {Section::kObjects, "objects", 5},
    {Section::kIndexing, "indexing", 6},
};

const SectionPlace& PlaceOf(Section section) {
  // A section without a row would be filed under the table's first row, the project name, so a new
  // Section needs its row here.
  for (const SectionPlace& place : kSectionPlaces)
    if (place.section == section) return place;
  return kSectionPlaces[0];
}

bool IsKeyed(Section section) {
  return section == Section::kRecords || section == Section::kItemSets ||
         section == Section::kObjects;
}

ordered_json FieldsJson(const std::vector<zu::Field>& fields) {
  ordered_json object = ordered_json::object();
  auto& items = object.get_ref<ordered_json::object_t&>();
  items.reserve(fields.size());
  for (const zu::Field& field : fields)
    items.emplace_back(field.first, zu::InterchangeValue(field.second));
  return object;
}

ordered_json EntryJson(const zu::StoredObject& entry) {
  ordered_json object = ordered_json::object();
  auto& items = object.get_ref<ordered_json::object_t&>();
  items.emplace_back("name", entry.name);
  items.emplace_back("fields", FieldsJson(entry.fields));
  return object;
}

// A side of a part of one object (a record, an object), or of a text.
ordered_json SideJson(const zu::RunChangeLog::Part& part, const zu::RunChangeLog::Side& side) {
  // Null means that the side is not there, while an empty object is a side that is there without
  // fields; End tells the two apart when it compares them.
  if (!side.exists) return nullptr;
  if (part.section == Section::kProject || part.section == Section::kScenario)
    return ordered_json(side.meta);
  return FieldsJson(side.objects.empty() ? std::vector<zu::Field>{} : side.objects.front().fields);
}

// A location as LocationOf reads it from the T card's fields (null: none).
ordered_json LocationOfCard(const ordered_json& card) {
  ordered_json document = ordered_json::object();
  // Wrapped as a small document so that LocationOf serves here as it does for whole exports. The
  // key it looks up has to be this record's number as text.
  if (!card.is_null()) document["records"][std::to_string(kLocationRecord)] = card;
  return LocationOf(document);
}

std::string CompactText(const ordered_json& value) {
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// A list's part, as text, given its edits as its last member "entries".
void WithEdits(std::string& part_text, const std::string& edits) {
  // The text must end in the closing brace of an object that already has a member, since a comma
  // follows: {"at":["areas"]} with the edits E becomes {"at":["areas"],"entries":[E]}.
  part_text.pop_back();  // the closing brace
  part_text += ",\"entries\":[";
  part_text += edits;
  part_text += "]}";
}

}  // namespace

void RunParts::Begin(zu::RunChangeLog::Part& part) {
  // Sections without entries need nothing here; End takes both their sides from the part itself.
  if (!zu::RunChangeLog::IsOfEntries(part.section)) return;
  // Each entry read for the changes is seen as the export writes it: kept
  // whole when the other side has no such list, else only where it differs.
  const bool before_there = part.before.exists || part.before_entries;
  if (part.before.exists && part.after.exists) {
    // Whether delta_ is set tells the wrappers below, and End, which of the two ways is in use.
    delta_ = std::make_unique<EntriesDelta>(/*as_text=*/true);
    before_entries_ = after_entries_ = nullptr;
  } else {
    delta_.reset();
    before_entries_ = before_there ? ordered_json::array() : nullptr;
    after_entries_ = part.after.exists ? ordered_json::array() : nullptr;
  }
  // The readers move into members because the wrappers put in part refer to them; they have to
  // last until End has read the last entry and clears them.
  read_before_ = std::move(part.before_entries);
  read_after_ = std::move(part.after_entries);
  // Wraps a reader so that the caller gets the same entries while each is noted on its way past. A
  // source that has ended gives false and notes nothing.
  auto tee = [this](zu::RunChangeLog::NextEntry& source, ordered_json& kept, bool before) {
    return [this, &source, &kept, before](zu::StoredObject& entry) {
      if (!source || !source(entry)) return false;
      if (!delta_)
        kept.push_back(EntryJson(entry));
      else if (before)
        delta_->AddBefore(EntryJson(entry));
      else
        delta_->AddAfter(EntryJson(entry));
      return true;
    };
  };
  if (read_before_) part.before_entries = tee(read_before_, before_entries_, true);
  if (read_after_) part.after_entries = tee(read_after_, after_entries_, false);
}

void RunParts::End(zu::RunChangeLog::Part& part) {
  const int section = static_cast<int>(part.section);
  // The members of a keyed section have to come one after another: a part of another section
  // closes it, as positions can be worked out only when its members are complete.
  if (section_ >= 0 && section_ != section) FlushSection();
  ordered_json before, after, delta;  // delta: a list's part without its edits
  std::string edits;                  // and their text
  if (zu::RunChangeLog::IsOfEntries(part.section)) {
    zu::StoredObject entry;
    // The caller may have stopped early; reading on to the end makes the wrappers note the entries
    // it did not ask for.
    while (part.before_entries && part.before_entries(entry)) {
    }
    while (part.after_entries && part.after_entries(entry)) {
    }
    if (delta_) {
      // Placed once the section's order is known.
      delta_->FinishText(ordered_json::array(), 0, 0, delta, edits);
    } else {
      before = part.before.exists ? std::move(before_entries_) : ordered_json();
      after = part.after.exists ? std::move(after_entries_) : ordered_json();
    }
    delta_.reset();
    before_entries_ = after_entries_ = nullptr;
    read_before_ = read_after_ = nullptr;
  } else {
    before = SideJson(part, part.before);
    after = SideJson(part, part.after);
  }
  if (part.section == Section::kRecords && part.type == kLocationRecord) {
    // Noted even when the record does not differ, so that Finish need not read it again.
    t_card_seen_ = true;
    t_card_before_ = before;
    t_card_after_ = after;
  }
  if (IsKeyed(part.section)) {
    section_ = section;
    Member member;
    // These keys have to equal the ones MembersNow gives, by which FlushSection matches the
    // touched members with the section as it is now.
    member.key = part.section == Section::kObjects ? part.name : std::to_string(part.type);
    // Id 0 means absent on that side; FlushSection leaves a member with before_id 0 out of the
    // earlier order.
    member.before_id = part.before.exists ? part.before_id : 0;
    member.after_id = part.after.exists ? part.after_id : 0;
    member.differs = !delta.is_null() || before != after;
    if (member.differs) {
      // Kept as text from here: its positions come when the section's order
      // is known.
      const ordered_json at = ordered_json::array({PlaceOf(part.section).key, member.key});
      if (!delta.is_null()) {
        delta["at"] = at;
        member.part = Hold(delta);
        // The last piece is the one with the closing brace, which WithEdits takes off and puts
        // back.
        WithEdits(member.part.pieces.back(), edits);
      } else {
        member.part = Hold(MemberPart(at, before, 0, after, 0));
      }
    }
    // Members that do not differ are kept too, since they count in the section's earlier order and
    // so in the positions of the others.
    members_.push_back(std::move(member));
    return;
  }
  const SectionPlace& place = PlaceOf(part.section);
  const ordered_json at = ordered_json::array({place.key});
  if (!delta.is_null()) {
    delta["at"] = at;
    // An unkeyed section has a fixed place in the table, so both positions are known and the part
    // is written at once.
    delta["index_before"] = delta["index_after"] = place.index;
    std::string text = CompactText(delta);
    WithEdits(text, edits);
    if (!parts_text_.empty()) parts_text_ += ',';
    parts_text_ += text;
    return;
  }
  if (before == after) return;
  AddPart(MemberPart(at, before, place.index, after, place.index));
}

// The part's members written as the compact text of the whole part writes
// them, with a gap at each position.
RunParts::HeldPart RunParts::Hold(const ordered_json& part) {
  // {"index_before":0,"after":5,"index_after":0} is held as the pieces {"index_before": and
  // ,"after":5,"index_after": and } with slot_is_after false, true. The zeros are dropped, and
  // AddPart writes the real positions into the gaps.
  HeldPart held;
  std::string text = "{";
  for (const auto& [key, value] : part.items()) {
    if (text.size() > 1 || !held.pieces.empty()) text += ',';
    text += CompactText(ordered_json(key));
    text += ':';
    if (key == "index_before" || key == "index_after") {
      held.pieces.push_back(std::move(text));
      text.clear();
      held.slot_is_after.push_back(key == "index_after");
      continue;
    }
    text += CompactText(value);
  }
  text += '}';
  held.pieces.push_back(std::move(text));
  return held;
}

void RunParts::AddPart(const ordered_json& part) {
  if (!parts_text_.empty()) parts_text_ += ',';
  parts_text_ += CompactText(part);
}

void RunParts::AddPart(const HeldPart& part, long long index_before, long long index_after) {
  if (!parts_text_.empty()) parts_text_ += ',';
  // There is one piece more than there are gaps, so the last piece is written without a number
  // after it.
  for (std::size_t i = 0; i < part.pieces.size(); ++i) {
    parts_text_ += part.pieces[i];
    if (i < part.slot_is_after.size())
      parts_text_ += std::to_string(part.slot_is_after[i] ? index_after : index_before);
  }
}

void RunParts::FlushSection() {
  const Section section = static_cast<Section>(section_);
  // Reset before anything can fail, so that the section counts as closed on the early return as
  // well.
  section_ = -1;
  std::vector<zu::RunChangeLog::Member> now;
  std::string error;
  if (!log_.MembersNow(section, now, error)) {
    // The first error is kept and later ones are dropped; Finish returns it and gives no parts at
    // all.
    if (error_.empty()) error_ = error;
    members_.clear();
    return;
  }
  // Before the run the section held what the run left alone, as it is now,
  // and each member the run touched as it found it: both in the order of
  // their ids.
  std::map<std::string, const Member*> touched;
  for (const Member& member : members_) touched[member.key] = &member;
  std::vector<zu::RunChangeLog::Member> was;
  was.reserve(now.size() + members_.size());
  for (const zu::RunChangeLog::Member& member : now)
    if (!touched.count(member.key)) was.push_back(member);
  // A member the run added has no earlier id and stays out; one the run removed is put in here
  // although now lacks it.
  for (const Member& member : members_)
    if (member.before_id != 0) was.push_back({member.key, member.before_id});
  // Say B had id 2 and was made anew with id 4, beside A with 1 and C with 3. Now is A, C, B, and
  // was comes out as A, B, C, so B goes from position 1 to 2 and an order part follows.
  std::sort(was.begin(), was.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  std::map<std::string, long long> index_before, index_after;
  for (std::size_t i = 0; i < was.size(); ++i) index_before[was[i].key] = static_cast<long long>(i);
  for (std::size_t i = 0; i < now.size(); ++i) index_after[now[i].key] = static_cast<long long>(i);
  const char* key = PlaceOf(section).key;
  // The position of a member on a side that has it (else none is looked up:
  // the maps also say which members each side has).
  auto position = [](const std::map<std::string, long long>& at, const std::string& member) {
    const auto found = at.find(member);
    return found == at.end() ? 0 : found->second;
  };
  for (const Member& member : members_)
    if (member.differs)
      AddPart(member.part, position(index_before, member.key), position(index_after, member.key));
  members_.clear();
  // A member made anew moves in the order: the order of those both sides
  // have, when it differs, is a part of its own.
  std::vector<std::string> common_before, common_after;
  for (const auto& member : was)
    if (index_after.count(member.key)) common_before.push_back(member.key);
  for (const auto& member : now)
    if (index_before.count(member.key)) common_after.push_back(member.key);
  if (common_before == common_after) return;
  // The full lists are stored, not the common members alone, just as AddOrder stores them, so
  // Apply reads both kinds alike.
  ordered_json order_before = ordered_json::array(), order_after = ordered_json::array();
  for (const auto& member : was) order_before.push_back(member.key);
  for (const auto& member : now) order_after.push_back(member.key);
  AddPart({{"at", ordered_json::array({key})},
           {"order", true},
           {"order_before", std::move(order_before)},
           {"order_after", std::move(order_after)}});
}

bool RunParts::Finish(ordered_json& parts, ordered_json& locations, std::string& error) {
  // The parts are gathered as text and parsed here once, for a caller that wants them as JSON.
  std::string text;
  if (!Finish(text, locations, error)) return false;
  parts = ordered_json::parse("[" + text + "]", nullptr, /*allow_exceptions=*/false);
  if (parts.is_discarded()) {
    error = "the run's history parts could not be read back";
    return false;
  }
  return true;
}

bool RunParts::Finish(std::string& parts_text, ordered_json& locations, std::string& error) {
  // The last keyed section has no following part to close it, so it is closed here.
  if (section_ >= 0) FlushSection();
  if (!t_card_seen_) {
    // Left alone by the run: the same on both sides.
    zu::RunChangeLog::Side side;
    zu::RunChangeLog::Part part;
    // SideJson looks at the part's section to choose between a text and fields, so this otherwise
    // empty part has to name it.
    part.section = Section::kRecords;
    if (!log_.Current(Section::kRecords, kLocationRecord, "", side)) {
      if (error_.empty()) error_ = "the project's location record could not be read";
    } else {
      t_card_before_ = t_card_after_ = SideJson(part, side);
    }
  }
  // Tested after the last flush and the reading of the location, so that an error of either is
  // reported; parts_text and locations are not touched then.
  if (!error_.empty()) {
    error = error_;
    return false;
  }
  locations = {{"before", LocationOfCard(t_card_before_)},
               {"after", LocationOfCard(t_card_after_)}};
  // A moved-from string has no defined content, hence the clear that follows.
  parts_text = std::move(parts_text_);
  parts_text_.clear();
  return true;
}

ordered_json PartsOfRun(const ordered_json& before, const ordered_json& after) {
  ordered_json parts = ordered_json::array();
  AddParts(before.is_object() ? before : NoObject(), after.is_object() ? after : NoObject(),
           ordered_json::array(), parts, true);
  return parts;
}

std::vector<Change> ChangesOfParts(const ordered_json& parts) {
  // Rebuilds two small documents from the parts alone, so that DiffProjects can list the changes
  // without the project. What no part names is on neither side and makes no change.
  ordered_json before = ordered_json::object(), after = ordered_json::object();
  if (!parts.is_array()) return {};
  for (const ordered_json& part : parts) {
    if (!WellFormed(part) || IsOrder(part)) continue;
    const ordered_json& at = part["at"];
    ordered_json delta_before, delta_after;
    if (IsDelta(part)) DeltaSides(part, delta_before, delta_after);
    for (auto [side, document, delta] :
         {std::tuple<const char*, ordered_json*, ordered_json*>{"before", &before, &delta_before},
          {"after", &after, &delta_after}}) {
      // A side that is absent stays out of its document, so the member is there on one side alone
      // and is compared as added or removed.
      if (delta->is_null() && !part.contains(side)) continue;
      const ordered_json& value = delta->is_null() ? part[side] : *delta;
      if (at.size() == 1)
        (*document)[at[0].get<std::string>()] = value;
      else
        (*document)[at[0].get<std::string>()][at[1].get<std::string>()] = value;
    }
  }
  return DiffProjects(before, after);
}

ordered_json LocationOf(const ordered_json& document) {
  ordered_json location = ordered_json::object();
  const ordered_json* t_card = ValueAt(document, ordered_json::array({"records", "2230"}));
  if (!t_card || !t_card->is_object()) return location;
  for (const char* field :
       {"Country Symbol", "Country Base", "Currency Symbol", "Currency Conversion Rate"}) {
    const auto value = t_card->find(field);
    // A field the card lacks is left out rather than written as null; without the card the result
    // is an empty object.
    if (value != t_card->end()) location[field] = *value;
  }
  return location;
}

Outcome ReadProjectHistory(const std::string& dir, std::vector<ordered_json>& entries) {
  zu::OpenStatus status;
  const std::shared_ptr<zu::StoreFile> store = zu::StoreFile::Open(StorePath(dir), false, &status);
  // Emptied before the early return, so that a project without a history gives an empty list and
  // not the caller's old one.
  entries.clear();
  // A project without its flat file has had no run: no history.
  if (!store && status.problem == zu::OpenProblem::kMissing) return Outcome::Ok();
  if (!store)
    return Outcome::Fail(
        status.problem == zu::OpenProblem::kMissing ? ZEL_NO_PROJECT : ZEL_DAMAGED,
        status.problem == zu::OpenProblem::kMissing ? dir + ": no project here" : status.message);
  // A read is begun only outside a batch and ended only if it was begun here, so that the caller's
  // own batch is not disturbed.
  const bool reading = !store->InBatch() && store->BeginRead();
  std::string error;
  const bool read = zu::ReadHistory(*store, entries, error);
  if (reading) store->EndRead();
  if (!read) return Outcome::Fail(ZEL_DAMAGED, dir + ": " + error);
  return Outcome::Ok();
}

Outcome UndoRuns(const std::string& dir, const UndoRequest& request, std::string& summary) {
  const char* command = request.redo ? "redo" : "undo";
  // Started before the history is read, so that the choice of runs and the writes belong to one
  // run. Until the first part is applied, the early returns have no values to take back.
  zu::ProjectRun run(dir);
  if (!run.Started())
    return Outcome::Fail(run.status().code == zu::StatusCode::kBusy ? ZEL_BUSY : ZEL_WRITE_ERROR,
                         run.status().error);
  const std::shared_ptr<zu::StoreFile> store = zu::StoreFile::Open(StorePath(dir), false);
  if (!store)
    return Outcome::Fail(ZEL_NO_PROJECT, dir + ": the project's flat file cannot be opened");
  std::vector<ordered_json> entries;
  std::string error;
  if (!zu::ReadHistory(*store, entries, error))
    return Outcome::Fail(ZEL_DAMAGED, dir + ": " + error);
  const RunStates states = StatesOf(entries);
  // Going back to the import itself is allowed: with the import at entry 5, to = 5 undoes the runs
  // applied since, while to = 3 is refused.
  if (request.to >= 0 && request.to < states.last_import)
    return Outcome::Fail(ZEL_NOT_FOUND, dir + ": entry " + std::to_string(request.to) +
                                            " is before the import (entry " +
                                            std::to_string(states.last_import) +
                                            ") that replaced the project; nothing was changed");
  const std::vector<long long> targets = Targets(states, request);
  if (targets.empty())
    return Outcome::Fail(ZEL_NOT_FOUND,
                         dir + ": there is no run to " + command + "; nothing was changed");

  std::map<long long, const ordered_json*> by_number;
  // These point into entries, which must stay unchanged for as long as by_number is used.
  for (const ordered_json& entry : entries) by_number[NumberOf(entry)] = &entry;
  // Rolls back first, because parts of earlier targets, or earlier parts of this one, may already
  // be written to the stores when a later one is refused.
  auto refused = [&](long long n, const std::string& why) {
    run.Rollback();
    return Outcome::Fail(ZEL_RUN_FAILED, dir + ": entry " + std::to_string(n) + " (" +
                                             CommandOf(*by_number.at(n)) + ") cannot be " +
                                             (request.redo ? "redone: " : "undone: ") + why +
                                             "; nothing was changed" +
                                             (request.force ? "" : " (--force restores anyway)"));
  };
  ordered_json before, document, parts, locations;
  std::size_t changes = 0;
  bool in_place = true;
  // One run whose parts cannot be set in place sends all the targets through the export, so the
  // two ways are not mixed within one undo.
  for (const long long n : targets)
    in_place = in_place && PartsInPlace((*by_number.at(n))["parts"]);
  if (in_place) {
    // Values set back where they are: only what the runs changed is read and
    // written, and the entry comes from the record of those writes, as a
    // run's does.
    zu::RunChangeLog* log = run.RecordChanges();
    const std::shared_ptr<zu::StoreFile> std_store =
        zu::StoreFile::Open(zu::TextOf(zu::PathOf(dir) / kStandardBasisStore), false);
    if (!log || !std_store) {
      run.Rollback();
      return Outcome::Fail(ZEL_NO_PROJECT, dir + ": the project's stores cannot be opened");
    }
    for (const long long n : targets) {
      for (const ordered_json& part : (*by_number.at(n))["parts"]) {
        ordered_json expected, now;
        std::string why;
        // Undoing expects what the run left and sets what it found; redoing is the reverse.
        const char* left = request.redo ? "before" : "after";
        const char* wanted = request.redo ? "after" : "before";
        if (ApplyStoredPart(*std_store, *store, part, left, wanted, request.force, expected, now,
                            why))
          continue;
        return refused(n, expected.is_null() ? why : ChangedSince(part["at"], &expected, &now));
      }
    }
    RunParts record(*log);
    std::string why;
    // record is filled while ChangesOfRun goes through the log. Finish is called only if that
    // succeeded, and why holds the reason of whichever failed.
    if (!ChangesOfRun(
            *log, [&changes](Change&&) { ++changes; }, &record, why) ||
        !record.Finish(parts, locations, why)) {
      run.Rollback();
      return Outcome::Fail(ZEL_WRITE_ERROR, dir +
                                                ": the project cannot be read to record its "
                                                "history (" +
                                                why + "); nothing was changed");
    }
  }
  if (!in_place) {
    if (Outcome exported = ExportDocument(dir, before); !exported.ok()) return exported;
    // before stays as exported while document is changed, because the new entry's parts are the
    // difference between the two.
    document = before;
    for (const long long n : targets) {
      const ordered_json& entry = *by_number.at(n);
      std::string why;
      const bool applied =
          request.redo ? Apply(document, entry["parts"], "before", "after", request.force, why)
                       : Apply(document, entry["parts"], "after", "before", request.force, why);
      if (!applied) return refused(n, why);
    }
    // Reached once each target has been applied to the document, so a refusal in the loop above
    // comes before the stores are written.
    if (const zu::Status replaced = zu::ReplaceProjectContents(dir, document); !replaced.ok) {
      run.Rollback();
      return Outcome::Fail(ZEL_WRITE_ERROR, replaced.error + "; nothing was changed");
    }
    // Compared afresh rather than taken from the old entries with their sides swapped: under
    // force, the values overwritten need not be those the runs left.
    parts = PartsOfRun(before, document);
    changes = ChangesOfParts(parts).size();
    locations = {{"before", LocationOf(before)}, {"after", LocationOf(document)}};
  }
  ordered_json taken = ordered_json::array();
  for (const long long n : targets) taken.push_back(n);
  ordered_json entry = ordered_json::object();
  entry["when"] = zu::UtcTimestamp();
  entry["who"] = zu::HistoryUserName();
  entry["command"] = command;
  entry["options"] = request.options;
  entry["version"] = ZEL_VERSION_STRING;
  // StatesOf reads these numbers back later to tell which runs are applied, so the key has to
  // match the direction.
  entry[request.redo ? "redoes" : "undoes"] = taken;
  entry["locations"] = std::move(locations);
  entry["counts"] = {{"changes", changes}, {"messages", 0}};
  entry["parts"] = std::move(parts);
  // Appended within the run and before its commit, so that the entry and the restored values are
  // kept or dropped together.
  if (!zu::AppendHistory(*store, std::move(entry), error)) {
    run.Rollback();
    return Outcome::Fail(ZEL_WRITE_ERROR, dir + ": " + error + "; nothing was changed");
  }
  // An interrupt that came earlier still takes everything back. The shield lasts until the
  // function returns and so spans the commit.
  zu::InterruptShield shield;
  if (shield.arrived_before()) {
    run.Rollback();
    return Outcome::Fail(ZEL_WRITE_ERROR, dir + ": interrupted; nothing was changed");
  }
  if (const zu::Status committed = run.Commit(); !committed.ok)
    return Outcome::Fail(
        committed.code == zu::StatusCode::kBusy
            ? ZEL_BUSY
            : (committed.code == zu::StatusCode::kAfterCommit ? ZEL_AFTER_COMMIT : ZEL_WRITE_ERROR),
        committed.error);
  // With entries 4 and 2 undone the first line reads "zel: undid entries 4, 2 of" and the
  // directory, in the order in which they were taken.
  summary = std::string("zel: ") + (request.redo ? "redid" : "undid") + " entr" +
            (targets.size() == 1 ? "y " : "ies ") + Numbers(targets) + " of " + dir + "\n" +
            "  values restored: " + std::to_string(changes) + "\n";
  return Outcome::Ok();
}

Outcome ProjectAfterEntry(const std::string& dir, long long n, ordered_json& document) {
  std::vector<ordered_json> entries;
  if (Outcome read = ReadProjectHistory(dir, entries); !read.ok()) return read;
  bool found = false;
  // The number is looked up first, because the walk below would simply stop at a lower one and
  // give a state for an entry that does not exist.
  for (const ordered_json& entry : entries) found = found || NumberOf(entry) == n;
  if (!found)
    return Outcome::Fail(ZEL_NOT_FOUND, dir + ": the history has no entry " + std::to_string(n));
  // Starts from the project as it is now and steps back, newest entry first. For n = 3 of 5
  // entries, the parts of 5 and then of 4 are set to "before", and 3 stays applied. Entries of an
  // undo or a redo carry parts too and are stepped back over in the same way.
  if (Outcome exported = ExportDocument(dir, document); !exported.ok()) return exported;
  for (auto entry = entries.rbegin(); entry != entries.rend() && NumberOf(*entry) > n; ++entry) {
    // An import replaced the contents as a whole, so the walk ends here with a refusal instead of
    // giving a state from before it.
    if (IsImport(*entry))
      return Outcome::Fail(ZEL_NOT_FOUND, dir + ": entry " + std::to_string(NumberOf(*entry)) +
                                              " imported the project anew after entry " +
                                              std::to_string(n));
    std::string why;
    // With force on, a whole value that does not match is set to its earlier one without a
    // refusal; only the document in memory is changed.
    if (entry->contains("parts"))
      Apply(document, (*entry)["parts"], "after", "before", /*force=*/true, why);
  }
  return Outcome::Ok();
}

}  // namespace zel_api
