#include "api/history_parts.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace zel_api {
namespace {

using nlohmann::ordered_json;

// The fields that differ, in after's order then the ones only before has:
// {name: [before, after]}, or {name: {"added": [position, after]}} or
// {name: {"removed": [position, before]}} for a field one side lacks (its
// position on the side that has it). null when the fields both have do not
// keep their order (then only the whole sides say it).
ordered_json FieldsDelta(const ordered_json& before, const ordered_json& after) {
  if (!before.is_object() || !after.is_object()) return nullptr;
  std::map<std::string, long long> old_at;
  long long i = 0;
  for (const auto& item : before.items()) old_at[item.key()] = i++;
  ordered_json delta = ordered_json::object();
  long long last_kept = -1;
  i = 0;
  for (const auto& item : after.items()) {
    const auto old = old_at.find(item.key());
    if (old == old_at.end()) {
      delta[item.key()] = {{"added", {i++, item.value()}}};
      continue;
    }
    if (old->second < last_kept) return nullptr;
    last_kept = old->second;
    const ordered_json& was = before[item.key()];
    if (was != item.value()) delta[item.key()] = ordered_json::array({was, item.value()});
    ++i;
  }
  i = 0;
  for (const auto& item : before.items()) {
    if (!after.contains(item.key())) delta[item.key()] = {{"removed", {i, item.value()}}};
    ++i;
  }
  return delta;
}

// The value a field's delta gives the side (0 before, 1 after), and its
// position there when only that side has it (else -1); false when the side
// lacks the field.
bool FieldSide(const ordered_json& change, int side, ordered_json& value, long long& position) {
  position = -1;
  if (change.is_array()) {
    value = change[side];
    return true;
  }
  const char* kind = side == 0 ? "removed" : "added";
  if (!change.contains(kind)) return false;
  position = change[kind][0].get<long long>();
  value = change[kind][1];
  return true;
}

// The fields the delta names, as the side (0 before, 1 after) has them.
ordered_json SideFields(const ordered_json& delta, int side) {
  ordered_json fields = ordered_json::object();
  for (const auto& [key, change] : delta.items()) {
    ordered_json value;
    long long position;
    if (FieldSide(change, side, value, position)) fields[key] = std::move(value);
  }
  return fields;
}

bool WellFormedFieldChange(const ordered_json& change) {
  if (change.is_array()) return change.size() == 2;
  if (!change.is_object() || change.size() != 1) return false;
  const auto sided = change.begin();
  return (sided.key() == "added" || sided.key() == "removed") && sided->is_array() &&
         sided->size() == 2 && (*sided)[0].is_number_integer() && (*sided)[0].get<long long>() >= 0;
}

bool WellFormedFields(const ordered_json& delta) {
  if (!delta.is_object()) return false;
  for (const auto& item : delta.items())
    if (!WellFormedFieldChange(item.value())) return false;
  return true;
}

// An entry as the interchange file writes it: exactly a name and its fields.
bool IsEntry(const ordered_json& entry) {
  return entry.is_object() && entry.size() == 2 && entry.contains("name") &&
         entry["name"].is_string() && entry.contains("fields");
}

const std::string& NameOf(const ordered_json& entry) {
  return entry["name"].get_ref<const std::string&>();
}

// The edit of an entry both sides have; null when it is the same.
ordered_json KeptEdit(const ordered_json& before, long long at_before, const ordered_json& after,
                      long long at_after) {
  const ordered_json& old_fields = before["fields"];
  const ordered_json& new_fields = after["fields"];
  // An entry that only moved needs nothing: the entries around it give its place.
  if (old_fields == new_fields) return nullptr;
  ordered_json edit = {{"name", after["name"]}, {"at_before", at_before}, {"at_after", at_after}};
  ordered_json delta = FieldsDelta(old_fields, new_fields);
  if (delta.is_null()) {
    edit["before"] = old_fields;
    edit["after"] = new_fields;
  } else {
    edit["fields"] = std::move(delta);
  }
  return edit;
}

ordered_json SideEdit(const ordered_json& entry, const char* side, long long at) {
  return {{"name", entry["name"]}, {std::string("at_") + side, at}, {side, entry["fields"]}};
}

bool IsPosition(const ordered_json& value) {
  return value.is_number_integer() && value.get<long long>() >= 0;
}

bool WellFormedEdit(const ordered_json& edit) {
  if (!edit.is_object() || !edit.contains("name") || !edit["name"].is_string()) return false;
  const bool before = edit.contains("at_before"), after = edit.contains("at_after");
  if ((!before && !after) || (before && !IsPosition(edit["at_before"])) ||
      (after && !IsPosition(edit["at_after"])))
    return false;
  if (edit.contains("fields")) return before && after && WellFormedFields(edit["fields"]);
  return before == edit.contains("before") && after == edit.contains("after");
}

// The value of a field delta's side: 0 before, 1 after.
int SideIndex(const char* side) { return std::string(side) == "before" ? 0 : 1; }

bool FieldsHold(const ordered_json& fields, const ordered_json& delta, int left,
                ordered_json& expected, ordered_json& now) {
  for (const auto& [key, change] : delta.items()) {
    ordered_json value;
    long long position;
    const bool on_left = FieldSide(change, left, value, position);
    const auto found = fields.is_object() ? fields.find(key) : fields.end();
    const bool there = found != fields.end();
    if (on_left ? there && *found == value : !there) continue;
    expected = ordered_json::object();
    if (on_left) expected[key] = value;
    now = ordered_json::object();
    if (there) now[key] = *found;
    return false;
  }
  return true;
}

// Fields the wanted side lacks go, those both have are set, and those only it
// has go in at their places.
void SetFields(ordered_json& fields, const ordered_json& delta, int wanted) {
  if (!fields.is_object()) fields = ordered_json::object();
  std::vector<std::pair<long long, std::pair<std::string, ordered_json>>> arriving;
  for (const auto& [key, change] : delta.items()) {
    ordered_json value;
    long long position;
    if (!FieldSide(change, wanted, value, position)) {
      fields.erase(key);
    } else if (position < 0) {
      fields[key] = std::move(value);
    } else {  // one put back since (under force) goes to its place all the same
      fields.erase(key);
      arriving.push_back({position, {key, std::move(value)}});
    }
  }
  if (arriving.empty()) return;
  std::sort(arriving.begin(), arriving.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  ordered_json rebuilt = ordered_json::object();
  auto& items = rebuilt.get_ref<ordered_json::object_t&>();
  auto next = arriving.begin();
  auto place_arriving = [&] {
    for (; next != arriving.end() && next->first <= static_cast<long long>(items.size()); ++next)
      items.emplace_back(next->second.first, std::move(next->second.second));
  };
  for (auto& item : fields.items()) {
    place_arriving();
    items.emplace_back(item.key(), std::move(item.value()));
  }
  for (; next != arriving.end(); ++next)
    items.emplace_back(next->second.first, std::move(next->second.second));
  fields = std::move(rebuilt);
}

bool ApplyFields(ordered_json* value, const ordered_json& part, int left, int wanted, bool force,
                 ordered_json& expected, ordered_json& now, std::string& why) {
  const ordered_json& delta = part["fields"];
  if (!WellFormedFields(delta)) {
    why = "its history entry is damaged (a field's change without its values)";
    return false;
  }
  if (!value) {
    if (force) return true;  // nothing left to set back
    why = part["at"].dump() + " was removed since";
    return false;
  }
  if (!force && !FieldsHold(*value, delta, left, expected, now)) return false;
  SetFields(*value, delta, wanted);
  return true;
}

// Where the entry named name of an edit is in list: at position at when it
// is there, else (a list changed since, under force) wherever it is; -1. The
// names are looked up by an index made the first time one is needed.
class EntryFinder {
 public:
  explicit EntryFinder(const ordered_json& list) : list_(list) {}
  long long Find(const std::string& name, long long at) {
    if (at < static_cast<long long>(list_.size()) && IsEntry(list_[at]) &&
        NameOf(list_[at]) == name)
      return at;
    if (!indexed_) {
      indexed_ = true;
      for (std::size_t i = 0; i < list_.size(); ++i)
        if (IsEntry(list_[i])) by_name_.emplace(NameOf(list_[i]), static_cast<long long>(i));
    }
    const auto found = by_name_.find(name);
    return found == by_name_.end() ? -1 : found->second;
  }

 private:
  const ordered_json& list_;
  bool indexed_ = false;
  std::map<std::string, long long> by_name_;
};

bool ApplyEntries(ordered_json* value, const ordered_json& part, const char* left,
                  const char* wanted, bool force, ordered_json& expected, ordered_json& now,
                  std::string& why) {
  const ordered_json& edits = part["entries"];
  const std::string at_left = std::string("at_") + left, at_wanted = std::string("at_") + wanted;
  const std::string count_left = std::string("count_") + left;
  if (!edits.is_array() || !part.contains(count_left) || !IsPosition(part[count_left]) ||
      !std::all_of(edits.begin(), edits.end(), WellFormedEdit)) {
    why = "its history entry is damaged (an entry's change without its place)";
    return false;
  }
  if (!value || !value->is_array()) {
    if (force) return true;
    why = part["at"].dump() + " was removed since";
    return false;
  }
  ordered_json& list = *value;
  const int left_side = SideIndex(left), wanted_side = SideIndex(wanted);
  // Every entry the edits name must hold what the run left, at its place.
  if (!force) {
    for (const ordered_json& edit : edits) {
      if (!edit.contains(at_left)) continue;
      const long long at = edit[at_left].get<long long>();
      const std::string& name = NameOf(edit);
      const bool there =
          at < static_cast<long long>(list.size()) && IsEntry(list[at]) && NameOf(list[at]) == name;
      bool holds = there;
      ordered_json expected_fields, now_fields;
      if (there && edit.contains("fields")) {
        holds =
            FieldsHold(list[at]["fields"], edit["fields"], left_side, expected_fields, now_fields);
      } else {
        expected_fields =
            edit.contains("fields") ? SideFields(edit["fields"], left_side) : edit[left];
        if (there) {
          now_fields = list[at]["fields"];
          holds = now_fields == expected_fields;
        }
      }
      if (holds) continue;
      expected = ordered_json::array({{{"name", name}, {"fields", expected_fields}}});
      now = ordered_json::array();
      if (there) now.push_back({{"name", name}, {"fields", now_fields}});
      return false;
    }
    if (static_cast<long long>(list.size()) != part[count_left].get<long long>()) {
      why = part["at"].dump() + " had entries added or removed since";
      return false;
    }
  }
  // Entries the run left that the wanted side lacks go, those both have are
  // set, and those only the wanted side has go in at their places: the
  // entries both have keep their order, so that gives the wanted list.
  EntryFinder finder(list);
  std::vector<bool> gone(list.size(), false);
  std::vector<std::pair<long long, const ordered_json*>> arriving;
  for (const ordered_json& edit : edits) {
    const bool on_left = edit.contains(at_left), on_wanted = edit.contains(at_wanted);
    if (!on_left) {
      arriving.emplace_back(edit[at_wanted].get<long long>(), &edit);
      continue;
    }
    const long long at = finder.Find(NameOf(edit), edit[at_left].get<long long>());
    if (at < 0) {
      if (on_wanted) arriving.emplace_back(edit[at_wanted].get<long long>(), &edit);
      continue;
    }
    if (!on_wanted) {
      gone[at] = true;
    } else if (edit.contains("fields")) {
      SetFields(list[at]["fields"], edit["fields"], wanted_side);
    } else {
      list[at]["fields"] = edit[wanted];
    }
  }
  std::sort(arriving.begin(), arriving.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  ordered_json rebuilt = ordered_json::array();
  auto& items = rebuilt.get_ref<ordered_json::array_t&>();
  items.reserve(list.size() + arriving.size());
  auto next = arriving.begin();
  auto arriving_entry = [&](const ordered_json& edit) -> ordered_json {
    return {{"name", edit["name"]},
            {"fields",
             edit.contains("fields") ? SideFields(edit["fields"], wanted_side) : edit[wanted]}};
  };
  auto place_arriving = [&] {
    for (; next != arriving.end() && next->first <= static_cast<long long>(items.size()); ++next)
      items.push_back(arriving_entry(*next->second));
  };
  for (std::size_t i = 0; i < list.size(); ++i) {
    place_arriving();
    if (!gone[i]) items.push_back(std::move(list[i]));
  }
  place_arriving();
  for (; next != arriving.end(); ++next)  // past the end of a list shortened since
    items.push_back(arriving_entry(*next->second));
  list = std::move(rebuilt);
  return true;
}

}  // namespace

ordered_json MemberPart(const ordered_json& at, const ordered_json& before, long long index_before,
                        const ordered_json& after, long long index_after) {
  ordered_json part = {{"at", at}};
  if (!before.is_null() && !after.is_null()) {
    if (ordered_json delta = FieldsDelta(before, after); !delta.is_null()) {
      part["fields"] = std::move(delta);
      part["index_before"] = index_before;
      part["index_after"] = index_after;
      return part;
    }
    if (before.is_array() && after.is_array() &&
        std::all_of(before.begin(), before.end(), IsEntry) &&
        std::all_of(after.begin(), after.end(), IsEntry)) {
      // Read as a run reads them: side by side while they match.
      EntriesDelta delta;
      for (std::size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
        if (i < before.size()) delta.AddBefore(before[i]);
        if (i < after.size()) delta.AddAfter(after[i]);
      }
      return delta.Finish(at, index_before, index_after);
    }
  }
  if (!before.is_null()) {
    part["before"] = before;
    part["index_before"] = index_before;
  }
  if (!after.is_null()) {
    part["after"] = after;
    part["index_after"] = index_after;
  }
  return part;
}

void EntriesDelta::AddBefore(ordered_json entry) {
  rest_before_.push_back(std::move(entry));
  Pair();
}

void EntriesDelta::AddAfter(ordered_json entry) {
  rest_after_.push_back(std::move(entry));
  Pair();
}

// While the sides still match in place, each pair is compared as it arrives
// and let go: only the edits stay.
void EntriesDelta::Pair() {
  if (parted_ || rest_before_.empty() || rest_after_.empty()) return;
  ordered_json& before = rest_before_[0];
  ordered_json& after = rest_after_[0];
  if (NameOf(before) != NameOf(after)) {
    parted_ = true;
    return;
  }
  if (ordered_json edit = KeptEdit(before, paired_, after, paired_); !edit.is_null())
    Edit(std::move(edit));
  ++paired_;
  rest_before_.erase(rest_before_.begin());
  rest_after_.erase(rest_after_.begin());
}

void EntriesDelta::Edit(ordered_json edit) {
  ++edit_count_;
  if (!as_text_) {
    edits_.push_back(std::move(edit));
    return;
  }
  if (!edits_text_.empty()) edits_text_ += ',';
  edits_text_ += edit.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

ordered_json EntriesDelta::Finish(const ordered_json& at, long long index_before,
                                  long long index_after) {
  ordered_json part = Close(at, index_before, index_after);
  if (!part.is_null()) part["entries"] = std::move(edits_);
  edits_ = ordered_json::array();
  return part;
}

bool EntriesDelta::FinishText(const ordered_json& at, long long index_before, long long index_after,
                              ordered_json& head, std::string& edits_text) {
  head = Close(at, index_before, index_after);
  edits_text = std::move(edits_text_);
  edits_text_.clear();
  return !head.is_null();
}

ordered_json EntriesDelta::Close(const ordered_json& at, long long index_before,
                                 long long index_after) {
  const long long count_before = paired_ + static_cast<long long>(rest_before_.size());
  const long long count_after = paired_ + static_cast<long long>(rest_after_.size());
  // What is left is matched by name, when the names are each once there and
  // the entries both sides have keep their order; else it is all replaced.
  std::map<std::string, long long> old_at;
  bool by_name = true;
  for (std::size_t i = 0; i < rest_before_.size() && by_name; ++i)
    by_name = old_at.emplace(NameOf(rest_before_[i]), static_cast<long long>(i)).second;
  std::set<std::string> new_names;
  long long last_kept = -1;
  for (const ordered_json& entry : rest_after_) {
    if (!by_name) break;
    by_name = new_names.insert(NameOf(entry)).second;
    const auto old = old_at.find(NameOf(entry));
    if (old == old_at.end()) continue;
    by_name = by_name && old->second > last_kept;
    last_kept = old->second;
  }
  std::vector<bool> kept(rest_before_.size(), false);
  for (std::size_t i = 0; i < rest_after_.size(); ++i) {
    const ordered_json& entry = rest_after_[i];
    const long long at_after = paired_ + static_cast<long long>(i);
    const auto old = by_name ? old_at.find(NameOf(entry)) : old_at.end();
    if (old == old_at.end()) {
      Edit(SideEdit(entry, "after", at_after));
      continue;
    }
    kept[old->second] = true;
    if (ordered_json edit =
            KeptEdit(rest_before_[old->second], paired_ + old->second, entry, at_after);
        !edit.is_null())
      Edit(std::move(edit));
  }
  for (std::size_t i = 0; i < rest_before_.size(); ++i)
    if (!kept[i]) Edit(SideEdit(rest_before_[i], "before", paired_ + static_cast<long long>(i)));
  rest_before_ = rest_after_ = ordered_json::array();
  const bool same = edit_count_ == 0 && count_before == count_after;
  edit_count_ = 0;
  paired_ = 0;
  parted_ = false;
  if (same) return nullptr;
  return {{"at", at},
          {"index_before", index_before},
          {"index_after", index_after},
          {"count_before", count_before},
          {"count_after", count_after}};
}

bool IsDelta(const ordered_json& part) {
  return part.is_object() && (part.contains("fields") || part.contains("entries"));
}

bool ApplyDelta(ordered_json* value, const ordered_json& part, const char* left, const char* wanted,
                bool force, ordered_json& expected, ordered_json& now, std::string& why) {
  expected = now = nullptr;
  if (part.contains("fields")) {
    if (!part["fields"].is_object()) {
      why = "its history entry is damaged (fields that are not an object)";
      return false;
    }
    return ApplyFields(value, part, SideIndex(left), SideIndex(wanted), force, expected, now, why);
  }
  return ApplyEntries(value, part, left, wanted, force, expected, now, why);
}

void DeltaSides(const ordered_json& part, ordered_json& before, ordered_json& after) {
  if (part.contains("fields")) {
    before = after = ordered_json::object();
    if (!WellFormedFields(part["fields"])) return;
    before = SideFields(part["fields"], 0);
    after = SideFields(part["fields"], 1);
    return;
  }
  before = after = ordered_json::array();
  if (!part.contains("entries") || !part["entries"].is_array()) return;
  // Each side lists its entries in its own order.
  std::vector<std::pair<long long, ordered_json>> old_entries, new_entries;
  for (const ordered_json& edit : part["entries"]) {
    if (!WellFormedEdit(edit)) continue;
    for (const int side : {0, 1}) {
      const char* name = side == 0 ? "before" : "after";
      const std::string at = std::string("at_") + name;
      if (!edit.contains(at)) continue;
      ordered_json fields = edit.contains("fields") ? SideFields(edit["fields"], side) : edit[name];
      (side == 0 ? old_entries : new_entries)
          .emplace_back(edit[at].get<long long>(),
                        ordered_json{{"name", edit["name"]}, {"fields", std::move(fields)}});
    }
  }
  for (auto [entries, list] : {std::pair{&old_entries, &before}, std::pair{&new_entries, &after}}) {
    std::stable_sort(entries->begin(), entries->end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& entry : *entries) list->push_back(std::move(entry.second));
  }
}

}  // namespace zel_api
