// The relocation database's own history: one entry per edit, kept as named
// objects of the database itself, so that an entry is written by the same
// store replacement as the edit it records (both or neither).
//
// An entry holds when (UTC), who, the command, the order of the data objects
// before the edit, and a copy of every object the edit changed as it was
// before and after (an object the edit added or removed is listed as absent
// on that side). That is enough to list every changed cell and to put the
// database's data back exactly as it was. History objects sit after every
// data object; readers of locations, rates and rule sets never look at them,
// and the interchange export leaves them out.
#pragma once

#include <compare>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/object_snapshot.h"
#include "host/own_cache_dir.h"

namespace zel_relocdb {

inline constexpr const char* kHistoryObjectPrefix = zu::kDatabaseHistoryPrefix;

bool IsHistoryObject(const std::string& name);

inline constexpr std::size_t kHistoryShare = 2;

// The database without its history objects, in store order.
std::vector<zu::NamedObject> DataOf(const std::vector<zu::NamedObject>& database);

struct HistoryEntry {
  int number = 0;  // 1 for the first edit
  std::string when, who, command;
  int undoes = 0;  // the entry an undo took back; 0 for an edit
  std::vector<std::string> order_before;
  std::vector<zu::NamedObject> before, after;  // the changed objects present on each side
  std::vector<std::string> absent_before, absent_after;
  // Where the values it set came from, as the edit was told: one
  // "OBJECT<TAB>SLOT<TAB>SOURCE" each (set-rates' column source).
  std::vector<std::string> sources;
};

// Every entry of database, oldest first. Objects that do not form a whole
// entry are skipped.
std::vector<HistoryEntry> ReadHistory(const std::vector<zu::NamedObject>& database);

// One cell that differs: nothing on a side where the object or slot is absent.
struct CellChange {
  std::string object, slot;
  std::optional<zu::Value> before, after;
};

// Every cell that differs between two data states, in the order of after's
// objects and slots, then what before alone holds.
std::vector<CellChange> CellChanges(const std::vector<zu::NamedObject>& before,
                                    const std::vector<zu::NamedObject>& after);
std::vector<CellChange> CellChanges(const HistoryEntry& entry);

// The database to write for an edit of old_database that leaves new_data:
// new_data, the old history and one new entry. Nothing is recorded (and
// new_data is returned with the old history) when no object changes. The
// history keeps its newest entries up to kHistoryShare times the size of the
// data before or after the edit, the larger (in slots); older ones are
// dropped, the new entry is always kept.
std::vector<zu::NamedObject> RecordEdit(const std::vector<zu::NamedObject>& old_database,
                                        const std::vector<zu::NamedObject>& new_data,
                                        const std::string& command, int undoes = 0,
                                        const std::vector<std::string>& sources = {});

// A source line of an entry, as HistoryEntry::sources holds it.
std::string SourceLine(const std::string& object, const std::string& slot,
                       const std::string& source);

// The entry that `undo` takes back: the newest edit that is not undone and
// not an undo. nullptr when there is none.
const HistoryEntry* EntryToUndo(const std::vector<HistoryEntry>& history);

// The data as it was before entry, from data as it is now. false, with the
// first object that changed since in error, when data no longer holds what
// the entry left.
bool DataBefore(const HistoryEntry& entry, const std::vector<zu::NamedObject>& data,
                std::vector<zu::NamedObject>& restored, std::string& error);

// When, by whom and from what source a rate (a slot
// "TCard_GpCurrencyConversionRate_<base>") got its present value, as the
// newest recorded edit of it says; rates no recorded edit set are not in it.
struct RateStamp {
  std::string when, who, source;
};
struct RateKey {
  std::string object, slot;
  auto operator<=>(const RateKey&) const = default;
};
std::map<RateKey, RateStamp> RateStamps(const std::vector<HistoryEntry>& history);

// The whole days from a time "YYYY-MM-DDTHH:MM:SSZ" (as UtcNow writes it)
// to another; nothing when either cannot be read.
std::optional<long> DaysBetween(const std::string& from, const std::string& to);

// The user who runs the tool, as the system names them ("unknown" when no
// name can be found), and the time now in UTC ("2027-01-03T10:00:00Z").
std::string UserName();
std::string UtcNow();

}  // namespace zel_relocdb
