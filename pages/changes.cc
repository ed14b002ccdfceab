#include "pages/changes.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "host/csv_text.h"
#include "host/interchange_form.h"
#include "host/run_change_log.h"
#include "host/system_constants.h"
#include "pages/change_list.h"
#include "pages/change_terms.h"

namespace zel_api {
namespace {

using nlohmann::ordered_json;

// The card each type code belongs to, as the report names it.
struct CardName {
  int type_code;
  const char* card;
};
constexpr CardName kCards[] = {
    {kStandardBasisRecord, "Standard basis"},
    {kTCardRecord, "T Card"},
    {kGequipCardType, "GEQUIP Card"},
    {kGcivilCardType, "GCIVIL Card"},
    {kGsteelCardType, "GSTEEL Card"},
    {kGelecCardType, "GELEC Card"},
    {kGinstrCardType, "GINSTR Card"},
    {kX1escnCardType, "ESCN Card"},
    {kPsCardType, "PS Card"},
    {kM1CardType, "M1 Card"},
    {kW1CardType, "W1 Card"},
    {kW2CardType, "W2 Card"},
    {kCdCardType, "CD Card"},
    {kEnpCardType, "ENP Card"},
    {kEndCardType, "END Card"},
    {kDrwgCountCardType, "DRWG COUNT Card"},
    {kErCardType, "ER Card"},
    {kPdLineSetType, "PD Card"},
    {kPdMainSetType, "PD Card"},
    {kPdUnitSetType, "PD Card"},
    {kPcOpsSetType, "PC OPS Card"},
    {kPcCtrlSetType, "PC CTRL Card"},
    {kPcPlcSetType, "PC PLC Card"},
    {kPcSpecialSetType, "PC SPECIAL Card"},
    {1805, "Raw Material Specification"},
    {1905, "Product Specification"},
    {2005, "Utilities Specification"},
    {kOperatingCostRecordType, "Operating Cost Specification"},
    {2405, "Investment Analysis Specification"},
};

std::string CardOf(const std::string& type_code) {
  for (const CardName& name : kCards) {
    if (std::to_string(name.type_code) == type_code) return name.card;
  }
  return "Record " + type_code;
}

const ordered_json& Empty() {
  static const ordered_json empty = ordered_json::object();
  return empty;
}

void Split(const ordered_json* value, std::string& text, std::string& units) {
  text.clear();
  units.clear();
  if (!value) return;
  if (value->is_string()) {
    text = value->get<std::string>();
  } else if (value->is_object() && value->contains("value")) {
    const ordered_json& number = (*value)["value"];
    text = number.is_string() ? number.get<std::string>() : number.dump();
    if (value->contains("units") && (*value)["units"].is_string()) {
      units = (*value)["units"].get<std::string>();
    }
  } else {
    text = value->dump();
  }
}

// The fields of before and after that differ, in after's order, then the
// fields that only before has.
void DiffFields(const ordered_json& before, const ordered_json& after, const Change& where,
                std::vector<Change>& changes) {
  auto add = [&](const std::string& field, const ordered_json* old_value,
                 const ordered_json* new_value) {
    Change change = where;
    change.field = field;
    Split(old_value, change.before, change.units_before);
    Split(new_value, change.after, change.units_after);
    changes.push_back(std::move(change));
  };
  for (const auto& [field, value] : after.items()) {
    const auto old = before.find(field);
    if (old == before.end()) {
      add(field, nullptr, &value);
    } else if (*old != value) {
      add(field, &*old, &value);
    }
  }
  for (const auto& [field, value] : before.items()) {
    if (!after.contains(field)) add(field, &value, nullptr);
  }
}

const ordered_json& Fields(const ordered_json& entry) {
  return entry.is_object() && entry.contains("fields") && entry["fields"].is_object()
             ? entry["fields"]
             : Empty();
}

std::string NameOf(const ordered_json& entry) {
  return entry.is_object() && entry.contains("name") && entry["name"].is_string()
             ? entry["name"].get<std::string>()
             : "";
}

// Entries matched by name and by their position among the entries of that name.
void DiffEntries(const ordered_json& before, const ordered_json& after, const Change& where,
                 std::vector<Change>& changes) {
  std::map<std::pair<std::string, int>, const ordered_json*> old_entries;
  std::map<std::string, int> seen;
  if (before.is_array()) {
    for (const ordered_json& entry : before)
      old_entries[{NameOf(entry), seen[NameOf(entry)]++}] = &entry;
  }
  seen.clear();
  auto entry_row = [&](const std::string& name, const char* before_text, const char* after_text) {
    Change change = where;
    change.entry = name;
    change.before = before_text;
    change.after = after_text;
    change.entry_change = *before_text ? EntryChange::kRemoved : EntryChange::kAdded;
    changes.push_back(std::move(change));
  };
  if (after.is_array()) {
    for (const ordered_json& entry : after) {
      const std::string name = NameOf(entry);
      const auto old = old_entries.find({name, seen[name]++});
      Change in_entry = where;
      in_entry.entry = name;
      if (old == old_entries.end()) {
        in_entry.entry_change = EntryChange::kAdded;
        if (Fields(entry).empty()) entry_row(name, "", "(entry)");
        DiffFields(Empty(), Fields(entry), in_entry, changes);
      } else {
        DiffFields(Fields(*old->second), Fields(entry), in_entry, changes);
        old_entries.erase(old);
      }
    }
  }
  // What is left of before was removed, in before's order.
  if (before.is_array()) {
    seen.clear();
    for (const ordered_json& entry : before) {
      const std::string name = NameOf(entry);
      if (!old_entries.count({name, seen[name]++})) continue;
      Change in_entry = where;
      in_entry.entry = name;
      in_entry.entry_change = EntryChange::kRemoved;
      if (Fields(entry).empty()) entry_row(name, "(entry)", "");
      DiffFields(Fields(entry), Empty(), in_entry, changes);
    }
  }
}

const ordered_json& Section(const ordered_json& document, const char* name) {
  static const ordered_json none;
  return document.is_object() && document.contains(name) ? document[name] : none;
}

// Each key of after's section in order, then those only before has.
template <typename Visit>
void ForEachKey(const ordered_json& before, const ordered_json& after, Visit visit) {
  static const ordered_json none;
  if (after.is_object()) {
    for (const auto& [key, value] : after.items()) {
      visit(key, before.is_object() && before.contains(key) ? before[key] : none, value);
    }
  }
  if (before.is_object()) {
    for (const auto& [key, value] : before.items()) {
      if (!after.is_object() || !after.contains(key)) visit(key, value, none);
    }
  }
}

}  // namespace

std::vector<Change> DiffProjects(const ordered_json& before, const ordered_json& after) {
  std::vector<Change> changes;
  for (const char* name : {"project", "scenario"}) {
    const ordered_json& old_value = Section(before, name);
    const ordered_json& new_value = Section(after, name);
    if (old_value != new_value) {
      Change change{"Project", "", "", name};
      Split(old_value.is_null() ? nullptr : &old_value, change.before, change.units_before);
      Split(new_value.is_null() ? nullptr : &new_value, change.after, change.units_after);
      changes.push_back(change);
    }
  }
  ForEachKey(
      Section(before, "records"), Section(after, "records"),
      [&](const std::string& code, const ordered_json& old_record, const ordered_json& new_record) {
        DiffFields(old_record.is_object() ? old_record : Empty(),
                   new_record.is_object() ? new_record : Empty(), Change{CardOf(code), code},
                   changes);
      });
  ForEachKey(
      Section(before, "itemsets"), Section(after, "itemsets"),
      [&](const std::string& code, const ordered_json& old_set, const ordered_json& new_set) {
        DiffEntries(old_set, new_set, Change{CardOf(code), code}, changes);
      });
  DiffEntries(Section(before, "areas"), Section(after, "areas"), Change{"Area Card", "areas"},
              changes);
  ForEachKey(
      Section(before, "objects"), Section(after, "objects"),
      [&](const std::string& name, const ordered_json& old_object, const ordered_json& new_object) {
        DiffFields(old_object.is_object() ? old_object : Empty(),
                   new_object.is_object() ? new_object : Empty(), Change{"Object", name}, changes);
      });
  DiffEntries(Section(before, "indexing"), Section(after, "indexing"),
              Change{"X4LOC Card", kFlatFileName}, changes);
  return changes;
}

namespace {

// Two stored values the export writes alike: the same kind, and the same
// text, number and units, or list.
bool SameValue(const zu::Value& a, const zu::Value& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case zu::ValueKind::kText:
      return a.text == b.text;
    case zu::ValueKind::kNumber:
      return a.number == b.number && a.units == b.units;
    case zu::ValueKind::kList:
      return a.list == b.list;
    case zu::ValueKind::kNone:
      break;
  }
  return true;
}

// Split of the value as the export writes it (zu::InterchangeValue), without
// making the JSON value for a text or a number: a run has one or two of these
// for each value it changed.
void SplitStored(const zu::Value* value, std::string& text, std::string& units) {
  if (value == nullptr) return Split(nullptr, text, units);
  switch (value->kind) {
    case zu::ValueKind::kText:
      text = value->text;
      units.clear();
      return;
    case zu::ValueKind::kNumber:
      text = zu::InterchangeNumberText(value->number);
      units = value->units;
      return;
    case zu::ValueKind::kList:
    case zu::ValueKind::kNone:
      break;
  }
  const ordered_json written = zu::InterchangeValue(*value);
  Split(&written, text, units);
}

// Where the changes go, and whether they carry their values and units: a
// caller that only counts them has none made.
struct Each {
  const std::function<void(Change&&)>& take;
  bool values;
  void operator()(Change&& change) const { take(std::move(change)); }
};
using StoredFields = std::vector<zu::Field>;

// The fields of before and after that differ, in after's order, then the
// fields that only before has: DiffFields on the stores' own values.
void DiffStoredFields(const StoredFields& before, const StoredFields& after, const Change& where,
                      const Each& each) {
  auto add = [&](const std::string& field, const zu::Value* old_value, const zu::Value* new_value) {
    Change change = where;
    change.field = field;
    if (each.values) {
      SplitStored(old_value, change.before, change.units_before);
      SplitStored(new_value, change.after, change.units_after);
    }
    each(std::move(change));
  };
  constexpr std::size_t kLookUpFrom = 16;
  // Most entries keep their few fields, in order: compared pair by pair,
  // with nothing built to look them up. (A name given twice is matched to
  // its first as below: such an entry takes the general way.)
  if (before.size() == after.size() && before.size() < kLookUpFrom) {
    bool pairwise = true;
    for (std::size_t i = 0; i < after.size() && pairwise; ++i) {
      pairwise = before[i].first == after[i].first;
      for (std::size_t j = 0; j < i && pairwise; ++j) pairwise = after[j].first != after[i].first;
    }
    if (pairwise) {
      for (std::size_t i = 0; i < after.size(); ++i) {
        if (!SameValue(before[i].second, after[i].second))
          add(after[i].first, &before[i].second, &after[i].second);
      }
      return;
    }
  }
  // A record of many fields is looked up by name; an entry's few in turn.
  std::unordered_map<std::string_view, std::size_t> by_name;
  if (before.size() >= kLookUpFrom) {
    for (std::size_t i = before.size(); i-- > 0;) by_name[before[i].first] = i;
  }
  auto find = [&](const std::string& name) -> const zu::Field* {
    if (before.size() >= kLookUpFrom) {
      const auto found = by_name.find(name);
      return found == by_name.end() ? nullptr : &before[found->second];
    }
    for (const zu::Field& field : before)
      if (field.first == name) return &field;
    return nullptr;
  };
  std::unordered_set<std::string_view> in_after;
  for (const zu::Field& field : after) {
    in_after.insert(field.first);
    const zu::Field* old = find(field.first);
    if (old == nullptr) {
      add(field.first, nullptr, &field.second);
    } else if (!SameValue(old->second, field.second)) {
      add(field.first, &old->second, &field.second);
    }
  }
  for (const zu::Field& field : before) {
    if (!in_after.count(field.first)) add(field.first, &field.second, nullptr);
  }
}

// Entries matched by name and by their position among the entries of that
// name: DiffEntries on the stores' own entries. While both sides hold the
// same names in the same order (an item set changed in place, or rebuilt
// as it was) each pair is diffed as it is read, and only one entry of each
// side is held; from where they part, the rest of both is matched whole.
void DiffStoredEntries(const zu::RunChangeLog::NextEntry& next_before,
                       const zu::RunChangeLog::NextEntry& next_after, const Change& where,
                       const Each& each) {
  static const StoredFields kNoFields;
  auto next = [](const zu::RunChangeLog::NextEntry& source, zu::StoredObject& entry) {
    return source && source(entry);
  };
  zu::StoredObject old_entry, new_entry;
  bool has_old = next(next_before, old_entry), has_new = next(next_after, new_entry);
  while (has_old && has_new && old_entry.name == new_entry.name) {
    Change in_entry = where;
    in_entry.entry = new_entry.name;
    DiffStoredFields(old_entry.fields, new_entry.fields, in_entry, each);
    has_old = next(next_before, old_entry);
    has_new = next(next_after, new_entry);
  }
  if (!has_old && !has_new) return;
  std::vector<zu::StoredObject> before, after;
  for (; has_old; has_old = next(next_before, old_entry)) before.push_back(std::move(old_entry));
  for (; has_new; has_new = next(next_after, new_entry)) after.push_back(std::move(new_entry));
  std::map<std::pair<std::string_view, int>, const zu::StoredObject*> old_entries;
  std::map<std::string_view, int> seen;
  // A store holds one entry of a name in a set, so the entries paired above
  // have no namesakes here; an entry's position among its namesakes is kept
  // all the same, as the export diff matches them.
  auto position = [&](const std::string& name) { return seen[name]++; };
  for (const zu::StoredObject& entry : before)
    old_entries[{entry.name, position(entry.name)}] = &entry;
  seen.clear();
  auto entry_row = [&](const std::string& name, const char* before_text, const char* after_text) {
    Change change = where;
    change.entry = name;
    change.before = before_text;
    change.after = after_text;
    change.entry_change = *before_text ? EntryChange::kRemoved : EntryChange::kAdded;
    each(std::move(change));
  };
  for (const zu::StoredObject& entry : after) {
    const auto old = old_entries.find({entry.name, position(entry.name)});
    Change in_entry = where;
    in_entry.entry = entry.name;
    if (old == old_entries.end()) {
      in_entry.entry_change = EntryChange::kAdded;
      if (entry.fields.empty()) entry_row(entry.name, "", "(entry)");
      DiffStoredFields(kNoFields, entry.fields, in_entry, each);
    } else {
      DiffStoredFields(old->second->fields, entry.fields, in_entry, each);
      old_entries.erase(old);
    }
  }
  // What is left of before was removed, in before's order.
  seen.clear();
  for (const zu::StoredObject& entry : before) {
    if (!old_entries.count({entry.name, position(entry.name)})) continue;
    Change in_entry = where;
    in_entry.entry = entry.name;
    in_entry.entry_change = EntryChange::kRemoved;
    if (entry.fields.empty()) entry_row(entry.name, "(entry)", "");
    DiffStoredFields(entry.fields, kNoFields, in_entry, each);
  }
}

// The changes of one part of a run, handed to each.
void DiffPart(const zu::RunChangeLog::Part& part, const Each& each) {
  using Section = zu::RunChangeLog::Section;
  static const StoredFields kNoFields;
  auto fields = [](const zu::RunChangeLog::Side& side) -> const StoredFields& {
    return side.exists && !side.objects.empty() ? side.objects.front().fields : kNoFields;
  };
  const std::string code = std::to_string(part.type);
  switch (part.section) {
    case Section::kProject:
    case Section::kScenario:
      if (part.before.meta != part.after.meta) {
        each(Change{"Project", "", "", part.section == Section::kProject ? "project" : "scenario",
                    part.before.meta, part.after.meta});
      }
      break;
    case Section::kRecords:
      DiffStoredFields(fields(part.before), fields(part.after), Change{CardOf(code), code}, each);
      break;
    case Section::kObjects:
      DiffStoredFields(fields(part.before), fields(part.after), Change{"Object", part.name}, each);
      break;
    case Section::kItemSets:
      DiffStoredEntries(part.before_entries, part.after_entries, Change{CardOf(code), code}, each);
      break;
    case Section::kAreas:
      DiffStoredEntries(part.before_entries, part.after_entries, Change{"Area Card", "areas"},
                        each);
      break;
    case Section::kIndexing:
      DiffStoredEntries(part.before_entries, part.after_entries,
                        Change{"X4LOC Card", kFlatFileName}, each);
      break;
  }
}

}  // namespace

bool ChangesOfRun(zu::RunChangeLog& log, const std::function<void(Change&&)>& each,
                  std::string& error) {
  return ChangesOfRun(log, each, nullptr, error);
}

bool ChangesOfRun(zu::RunChangeLog& log, const std::function<void(Change&&)>& take,
                  RunPartObserver* observer, std::string& error, bool with_values) {
  const Each each{take, with_values};
  return log.TakeChangedParts(
      [&](const zu::RunChangeLog::Part& given) {
        if (!observer) {
          DiffPart(given, each);
          return;
        }
        zu::RunChangeLog::Part part = given;
        observer->Begin(part);
        DiffPart(part, each);
        observer->End(part);
      },
      error);
}

namespace {

// The entry markers as the changes file writes them.
struct EntryChangeText {
  EntryChange change;
  const char* text;
};
constexpr EntryChangeText kEntryChanges[] = {
    {EntryChange::kKept, "changed"},
    {EntryChange::kAdded, "added"},
    {EntryChange::kRemoved, "removed"},
};

}  // namespace

const char* EntryChangeName(EntryChange change) {
  for (const EntryChangeText& known : kEntryChanges) {
    if (known.change == change) return known.text;
  }
  return "changed";
}

bool EntryChangeOf(const std::string& text, EntryChange& change) {
  for (const EntryChangeText& known : kEntryChanges) {
    if (text == known.text) {
      change = known.change;
      return true;
    }
  }
  return false;
}

const char* const kChangesCsvHeading =
    "card,set,entry,field,before,after,units before,units after,"
    "label,kind,before in after-currency,relative change,entry change\n";

std::string ChangeCsvLine(const Change& change, const ChangeTerms& terms) {
  // Built in place: a run's file has a line for each of its changes.
  std::string line;
  line.reserve(128);
  for (const std::string* cell :
       {&change.card, &change.set, &change.entry, &change.field, &change.before, &change.after,
        &change.units_before, &change.units_after, &terms.label}) {
    zu::AppendCsvCell(line, *cell);
    line += ',';
  }
  zu::AppendCsvCell(line, FieldKindName(terms.kind));
  line += ',';
  zu::AppendCsvCell(line, BeforeInAfterCurrencyText(terms));
  line += ',';
  zu::AppendCsvCell(line, RelativeText(terms));
  line += ',';
  line += EntryChangeName(change.entry_change);
  line += '\n';
  return line;
}

std::string FormatChanges(const std::vector<Change>& changes, bool json_lines, bool dry_run) {
  std::string text;
  StreamChanges(changes, json_lines, dry_run, [&text](std::string_view piece) {
    text += piece;
    return true;
  });
  return text;
}

bool StreamChanges(const std::vector<Change>& changes, bool json_lines, bool dry_run,
                   const std::function<bool(std::string_view piece)>& sink) {
  return StreamChanges(ChangeList(changes), json_lines, dry_run, sink);
}

bool StreamChanges(const ChangeList& changes, bool json_lines, bool dry_run,
                   const std::function<bool(std::string_view piece)>& sink) {
  // Lines are gathered up to this size before they are handed on: few
  // writes, and a small buffer however long the file.
  constexpr std::size_t kPiece = 256 * 1024;
  std::string text;
  if (dry_run) {
    text = json_lines ? ordered_json{{"dry_run", true}, {"note", kDryRunNote}}.dump() + "\n"
                      : std::string(kDryRunCsvLine) + "\n";
  }
  if (!json_lines) text += kChangesCsvHeading;
  const RunCurrency run = RunCurrencyOf(changes);
  for (const Change& change : changes) {
    const ChangeTerms terms = TermsOf(change, run);
    if (json_lines) {
      const char* kind = FieldKindName(terms.kind);
      const std::string converted = BeforeInAfterCurrencyText(terms);
      const std::string relative = RelativeText(terms);
      const char* marker = EntryChangeName(change.entry_change);
      ordered_json line = {{"card", change.card},
                           {"set", change.set},
                           {"entry", change.entry},
                           {"field", change.field},
                           {"before", change.before},
                           {"after", change.after},
                           {"units_before", change.units_before},
                           {"units_after", change.units_after},
                           {"label", terms.label},
                           {"kind", kind},
                           {"before_in_after_currency", converted},
                           {"relative_change", relative},
                           {"entry_change", marker}};
      text += line.dump(-1, ' ', false, ordered_json::error_handler_t::replace) + "\n";
    } else {
      text += ChangeCsvLine(change, terms);
    }
    if (text.size() >= kPiece) {
      if (!sink(text)) return false;
      text.clear();
    }
  }
  return text.empty() || sink(text);
}

bool IsJsonLinesPath(const std::string& path) {
  return path.ends_with(".jsonl") || path.ends_with(".json");
}

}  // namespace zel_api
