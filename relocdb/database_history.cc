/*
 * Stores a log of edits among the database's own objects and reads it back. RecordEdit compares
 * the old and new data, writes a numbered head object and copies of what changed, and drops the
 * oldest entries once they exceed a size budget. ReadHistory turns those objects back into
 * HistoryEntry values, from which CellChanges, RateStamps, EntryToUndo and DataBefore work. Writer
 * and reader share nothing but the object and slot names, so HeadName, the two marks, ParseName
 * and the slot names have to change together.
 */
#include "relocdb/database_history.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace zel_relocdb {
namespace {

using zu::NamedObject;
using zu::Value;

// The names an entry's objects take: the entry's head, then one copy per
// changed object and side. The number is written with leading zeros so that
// names sort as entries do.
constexpr const char* kBeforeMark = " before: ";
constexpr const char* kAfterMark = " after: ";
// ParseName takes exactly this many digits, so the names hold entries 1 to 999999. Another width
// would make the names already stored unreadable.
constexpr int kNumberWidth = 6;

std::string HeadName(int number) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%0*d", kNumberWidth, number);
  return std::string(kHistoryObjectPrefix) + digits;
}

// The objects by name, for lookups in databases of thousands of objects.
using ObjectIndex = std::unordered_map<std::string_view, const NamedObject*>;
// The keys are views of the objects' names and the values point into the vector, so the vector
// must outlive the index and must not change while it is in use. Of two objects with one name, the
// first is found.
ObjectIndex IndexOf(const std::vector<NamedObject>& objects) {
  ObjectIndex index;
  index.reserve(objects.size());
  for (const NamedObject& object : objects) index.emplace(object.name, &object);
  return index;
}
const NamedObject* Find(const ObjectIndex& index, const std::string& name) {
  const auto found = index.find(name);
  return found == index.end() ? nullptr : found->second;
}

// The size measure of RecordEdit's budget: an object weighs its slots plus one, so that an object
// without slots still counts.
std::size_t SlotCount(const std::vector<NamedObject>& objects) {
  std::size_t count = 0;
  for (const NamedObject& object : objects) count += object.slots.size() + 1;
  return count;
}

const Value* FindSlot(const NamedObject& object, const std::string& slot) {
  for (const auto& [name, value] : object.slots)
    if (name == slot) return &value;
  return nullptr;
}

// A missing slot and one of another kind both read as empty, so ReadHistory accepts a head that
// lacks some slots.
std::string TextSlot(const NamedObject& object, const char* slot) {
  const Value* value = FindSlot(object, slot);
  return value && value->kind == zu::ValueKind::kText ? value->text : "";
}

std::vector<std::string> ListSlot(const NamedObject& object, const char* slot) {
  const Value* value = FindSlot(object, slot);
  return value && value->kind == zu::ValueKind::kList ? value->list : std::vector<std::string>{};
}

// Splits a history object's name into its entry number and what follows it.
bool ParseName(const std::string& name, int& number, std::string& rest) {
  if (!IsHistoryObject(name)) return false;
  const std::size_t start = std::char_traits<char>::length(kHistoryObjectPrefix);
  // After the prefix, "000012 before: X" gives number 12 and the rest " before: X"; a head object
  // leaves an empty rest. The outputs may have been written even when the result is false.
  if (name.size() < start + kNumberWidth) return false;
  number = 0;
  for (std::size_t i = start; i < start + kNumberWidth; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    number = number * 10 + (name[i] - '0');
  }
  rest = name.substr(start + kNumberWidth);
  // Entries count from 1; 0 is kept free because HistoryEntry::undoes uses it for "undoes
  // nothing".
  return number > 0;
}

// One of the two pointers may be null, for an object that was added or removed, but not both.
// Slots are matched by name, so a different slot order alone gives no change.
void AddChanges(const NamedObject* before, const NamedObject* after, std::vector<CellChange>& out) {
  const std::string& name = after ? after->name : before->name;
  if (after) {
    for (const auto& [slot, value] : after->slots) {
      const Value* old = before ? FindSlot(*before, slot) : nullptr;
      if (!old || !(*old == value))
        out.push_back({name, slot, old ? std::optional(*old) : std::nullopt, value});
    }
  }
  if (before) {
    for (const auto& [slot, value] : before->slots) {
      if (!after || !FindSlot(*after, slot)) out.push_back({name, slot, value, std::nullopt});
    }
  }
}

}  // namespace

// With start position 0, rfind can match at the beginning only, which makes this a prefix test.
bool IsHistoryObject(const std::string& name) { return name.rfind(kHistoryObjectPrefix, 0) == 0; }

std::vector<NamedObject> DataOf(const std::vector<NamedObject>& database) {
  std::vector<NamedObject> data;
  for (const NamedObject& object : database)
    if (!IsHistoryObject(object.name)) data.push_back(object);
  return data;
}

std::vector<HistoryEntry> ReadHistory(const std::vector<NamedObject>& database) {
  // Objects are gathered by number, so the parts of an entry may stand in any order in the
  // database, and the ordered map gives the entries oldest first.
  std::map<int, HistoryEntry> entries;
  std::set<int> heads;
  for (const NamedObject& object : database) {
    int number = 0;
    std::string rest;
    if (!ParseName(object.name, number, rest)) continue;
    HistoryEntry& entry = entries[number];
    entry.number = number;
    if (rest.empty()) {
      heads.insert(number);
      entry.when = TextSlot(object, "When");
      entry.who = TextSlot(object, "Who");
      entry.command = TextSlot(object, "Command");
      // An entry can only take back an earlier one: in entry 5 the values 1 to 4 are accepted,
      // while 0 (a plain edit), 5 or a text leave undoes at 0.
      if (const Value* undoes = FindSlot(object, "Undoes");
          undoes && undoes->kind == zu::ValueKind::kNumber && undoes->number >= 1 &&
          undoes->number < number)
        entry.undoes = static_cast<int>(undoes->number);
      entry.order_before = ListSlot(object, "Order Before");
      entry.absent_before = ListSlot(object, "Absent Before");
      entry.absent_after = ListSlot(object, "Absent After");
      entry.sources = ListSlot(object, "Sources");
    } else if (rest.rfind(kBeforeMark, 0) == 0) {
      entry.before.push_back(
          {rest.substr(std::char_traits<char>::length(kBeforeMark)), object.slots});
    } else if (rest.rfind(kAfterMark, 0) == 0) {
      entry.after.push_back(
          {rest.substr(std::char_traits<char>::length(kAfterMark)), object.slots});
    }
  }
  std::vector<HistoryEntry> history;
  // Copies whose head object is missing are left out here, since without the head there is no
  // order or list of absent objects to restore from.
  for (auto& [number, entry] : entries)
    if (heads.count(number)) history.push_back(std::move(entry));
  return history;
}

std::vector<CellChange> CellChanges(const std::vector<NamedObject>& before,
                                    const std::vector<NamedObject>& after) {
  std::vector<CellChange> out;
  const ObjectIndex before_index = IndexOf(before), after_index = IndexOf(after);
  for (const NamedObject& object : after) {
    const NamedObject* old = Find(before_index, object.name);
    // Comparing the slots as a whole first passes over unchanged objects cheaply; AddChanges then
    // looks for the single cells.
    if (!old || !(old->slots == object.slots)) AddChanges(old, &object, out);
  }
  for (const NamedObject& object : before)
    if (!Find(after_index, object.name)) AddChanges(&object, nullptr, out);
  return out;
}

std::vector<CellChange> CellChanges(const HistoryEntry& entry) {
  // The entry holds just the changed objects, and an added or removed one has a copy on one side
  // alone, so comparing the two lists gives the same cells as comparing the whole databases.
  return CellChanges(entry.before, entry.after);
}

std::vector<NamedObject> RecordEdit(const std::vector<NamedObject>& old_database,
                                    const std::vector<NamedObject>& new_data,
                                    const std::string& command, int undoes,
                                    const std::vector<std::string>& sources) {
  // old_index below points into this copy, which therefore has to live to the end of the function.
  const std::vector<NamedObject> old_data = DataOf(old_database);
  std::vector<NamedObject> out = new_data;
  // The history objects by entry, oldest first.
  std::map<int, std::vector<const NamedObject*>> history;
  // Numbering goes on from the highest number found: with entries 4, 5 and 6 left after trimming,
  // the new one is 7.
  int last = 0;
  for (const NamedObject& object : old_database) {
    int number = 0;
    std::string rest;
    if (!ParseName(object.name, number, rest)) continue;  // data, or no part of an entry
    history[number].push_back(&object);
    last = std::max(last, number);
  }

  const int number = last + 1;
  const std::string head = HeadName(number);
  const ObjectIndex old_index = IndexOf(old_data), new_index = IndexOf(new_data);
  std::vector<NamedObject> copies;
  std::vector<std::string> absent_before, absent_after, order_before;
  for (const NamedObject& object : old_data) order_before.push_back(object.name);
  for (const NamedObject& object : new_data) {
    const NamedObject* old = Find(old_index, object.name);
    // This compares slot order too, so an object whose slots merely moved is copied and can be put
    // back exactly, although CellChanges lists no cell for it.
    if (old && old->slots == object.slots) continue;
    if (old)
      copies.push_back({head + kBeforeMark + object.name, old->slots});
    else
      absent_before.push_back(object.name);
    copies.push_back({head + kAfterMark + object.name, object.slots});
  }
  for (const NamedObject& object : old_data) {
    if (Find(new_index, object.name)) continue;
    copies.push_back({head + kBeforeMark + object.name, object.slots});
    absent_after.push_back(object.name);
  }
  // A pure reordering makes no copies but is still recorded: if A, B becomes B, A, the entry's
  // "Order Before" is what lets DataBefore restore A, B.
  bool order_changed = old_data.size() != new_data.size();
  for (std::size_t i = 0; !order_changed && i < old_data.size(); ++i)
    order_changed = old_data[i].name != new_data[i].name;
  const bool recorded = !copies.empty() || order_changed;

  // The oldest entries go once the history would hold more than
  // kHistoryShare times the data (in slots): every edit rewrites the whole
  // store, so an unbounded history would make each edit slower than the
  // last. The newest entries, the one made here among them, are kept.
  std::size_t budget =
      kHistoryShare * std::max<std::size_t>({SlotCount(old_data), SlotCount(new_data), 1});
  // Eight slots plus one for the object, as SlotCount would count it. A slot added to the head
  // below has to be added here too.
  constexpr std::size_t kHeadSlots = 9;  // the entry's own object, "Sources" included
  const std::size_t own = recorded ? SlotCount(copies) + kHeadSlots : 0;
  // The sizes are unsigned, so the subtraction must not go below zero. At 0 no older entry fits,
  // as each weighs at least 1.
  budget = own >= budget ? 0 : budget - own;
  std::vector<const NamedObject*> retained;
  for (auto entry = history.rbegin(); entry != history.rend(); ++entry) {
    std::size_t size = 0;
    for (const NamedObject* object : entry->second) size += object->slots.size() + 1;
    // Stopping at the first entry that does not fit, rather than skipping it, keeps an unbroken
    // run of the newest entries, even if a smaller one lies further back.
    if (size > budget) break;
    budget -= size;
    // The walk runs from newest to oldest, so each entry goes in front to bring the stored order
    // back.
    retained.insert(retained.begin(), entry->second.begin(), entry->second.end());
  }
  for (const NamedObject* object : retained) out.push_back(*object);
  // Even when there is nothing to record, the old history has been trimmed to the budget by now.
  if (!recorded) return out;

  NamedObject entry{head, {}};
  entry.slots.emplace_back("When", Value::Text(UtcNow()));
  entry.slots.emplace_back("Who", Value::Text(UserName()));
  entry.slots.emplace_back("Command", Value::Text(command));
  entry.slots.emplace_back("Undoes", Value::Number(undoes));
  entry.slots.emplace_back("Order Before", Value::List(order_before));
  entry.slots.emplace_back("Absent Before", Value::List(absent_before));
  entry.slots.emplace_back("Absent After", Value::List(absent_after));
  if (!sources.empty()) entry.slots.emplace_back("Sources", Value::List(sources));
  out.push_back(std::move(entry));
  out.insert(out.end(), copies.begin(), copies.end());
  return out;
}

std::string SourceLine(const std::string& object, const std::string& slot,
                       const std::string& source) {
  return object + "\t" + slot + "\t" + source;
}

std::map<RateKey, RateStamp> RateStamps(const std::vector<HistoryEntry>& history) {
  constexpr std::string_view kRatePrefix = "TCard_GpCurrencyConversionRate_";
  std::map<RateKey, RateStamp> stamps;
  for (const HistoryEntry& entry : history) {
    for (const CellChange& change : CellChanges(entry)) {
      // Undo entries are not set apart: a rate that an undo restores is stamped with the time and
      // user of the undo.
      if (!change.slot.starts_with(kRatePrefix)) continue;
      RateKey key{change.object, change.slot};
      if (!change.after) {
        // A removed rate loses its stamp; if a later entry sets it again, it gets a new one.
        stamps.erase(key);
        continue;
      }
      std::string source;
      // With an empty source, SourceLine gives just "OBJECT<TAB>SLOT<TAB>", the part to match;
      // what follows it in a line is the source. If several lines match, the last one counts.
      const std::string head = SourceLine(change.object, change.slot, "");
      for (const std::string& line : entry.sources)
        if (line.starts_with(head)) source = line.substr(head.size());
      // Entries come oldest first, so a later edit of the same rate overwrites the earlier stamp.
      stamps[std::move(key)] = {entry.when, entry.who, std::move(source)};
    }
  }
  return stamps;
}

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long DaysFromCivil(long year, unsigned month, unsigned day) {
  // The year is taken to start in March, which puts the leap day at its end; January and February
  // belong to the year before. For 1970-01-01 this gives year 1969, era 4, year_of_era 369,
  // day_of_year 306 and day_of_era 135080, and 4 * 146097 + 135080 - 719468 = 0.
  year -= month <= 2;
  const long era = (year >= 0 ? year : year - 399) / 400;
  const unsigned year_of_era = static_cast<unsigned>(year - era * 400);
  // month is unsigned, so adding -3 wraps around to the right value: March gives 0, and January,
  // with 9 added, gives 10.
  const unsigned day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<long>(day_of_era) - 719468;
}

std::optional<long> DayNumber(const std::string& when) {
  int year = 0;
  unsigned month = 0, day = 0;
  // Just the date at the front is read; the time of day plays no part in the day number.
  if (when.size() < 10 || std::sscanf(when.c_str(), "%4d-%2u-%2u", &year, &month, &day) != 3 ||
      month < 1 || month > 12 || day < 1 || day > 31)
    return std::nullopt;
  return DaysFromCivil(year, month, day);
}

}  // namespace

std::optional<long> DaysBetween(const std::string& from, const std::string& to) {
  const auto start = DayNumber(from);
  const auto end = DayNumber(to);
  if (!start || !end) return std::nullopt;
  // Calendar dates are counted, not spans of 24 hours: from 23:59 on one day to 00:01 on the next
  // is 1. The result is negative when to is the earlier date.
  return *end - *start;
}

const HistoryEntry* EntryToUndo(const std::vector<HistoryEntry>& history) {
  std::set<int> undone;
  for (const HistoryEntry& entry : history)
    if (entry.undoes) undone.insert(entry.undoes);
  // With entries 1, 2 and 3, where 3 undoes 2, the result is 1, so repeated undos step further
  // back. The pointer is into history and is valid as long as that vector is unchanged.
  for (auto it = history.rbegin(); it != history.rend(); ++it)
    if (!it->undoes && !undone.count(it->number)) return &*it;
  return nullptr;
}

bool DataBefore(const HistoryEntry& entry, const std::vector<NamedObject>& data,
                std::vector<NamedObject>& restored, std::string& error) {
  const ObjectIndex data_index = IndexOf(data), before_index = IndexOf(entry.before);
  // Both checks come before anything is built: each object the entry left must still have the same
  // slots, and each one it removed must still be gone. Otherwise restoring would overwrite a later
  // edit.
  for (const NamedObject& left : entry.after) {
    const NamedObject* now = Find(data_index, left.name);
    if (!now || !(now->slots == left.slots)) {
      error = left.name;
      return false;
    }
  }
  for (const std::string& name : entry.absent_after) {
    if (Find(data_index, name)) {
      error = name;
      return false;
    }
  }
  const std::set<std::string> added(entry.absent_before.begin(), entry.absent_before.end());
  std::vector<NamedObject> out;
  std::set<std::string_view> placed;
  for (const std::string& name : entry.order_before) {
    // The entry's own copy comes first; an object it did not change is taken from the present
    // data, with any later edits to it. One found in neither has been removed since and is passed
    // over.
    const NamedObject* old = Find(before_index, name);
    if (!old) old = Find(data_index, name);
    if (old && placed.insert(old->name).second) out.push_back(*old);
  }
  // Data an edit since added and that this entry does not know of is kept.
  for (const NamedObject& object : data)
    if (!added.count(object.name) && !placed.count(object.name)) out.push_back(object);
  // Assigned at the very end, so restored is untouched when the function returns false.
  restored = std::move(out);
  return true;
}

std::string UserName() {
  // The first variable that is set and not empty wins.
  for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
    const char* name = std::getenv(variable);
    if (name && *name) return name;
  }
#ifndef _WIN32
  // A service or a container often runs without a login environment.
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  // getpwuid_r also returns 0 when the user has no entry, and then leaves found null. The name
  // lies in buffer, so it is returned as a std::string copy.
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name &&
      *found->pw_name)
    return found->pw_name;
#endif
  return "unknown";
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
#ifdef _WIN32
  // The Windows function takes the result first and the time second, the reverse of gmtime_r.
  gmtime_s(&parts, &now);
#else
  gmtime_r(&now, &parts);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace zel_relocdb
