// The check of the relocation database: every slot that a card relocator or a
// cost service reads, and what is wrong with it.
//
// The relocators take the database on trust: a slot that is missing, of the
// wrong kind or out of range makes them fall back on a default or a message in
// the middle of a relocation. The check reads the database the way they do,
// walking one table of the slots they read (kSlotRules), and reports each fault
// with what the system will do instead. It changes nothing.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "host/object_snapshot.h"

namespace zel_relocdb {

// Which object of the database a rule is about.
enum class RuleObject {
  kLocationList,  // "###___Location Symbols": the name of each location
  kCountryData,   // "$$$___Country Data - <code>" of each listed location
  kRuleSet,       // "###___RelocSet_" prefix "ToRules"; the rule's name is the prefix
  kRentalLevels,  // "###___ERCard_ConstructionTechnologyLevel"
};

// How a slot is read.
enum class SlotKind {
  kText,             // read as text (a number reads as its text form)
  kNumber,           // read as a number (a text that reads as a number counts)
  kNumberText,       // kept as text, later read for the number it holds
  kNumberWithUnits,  // a number with its units, stored as it is
  kList,             // a list of texts
  kNumberList,       // a list of number texts, scaled by a currency factor
};

// The range the system expects a value to lie in.
enum class SlotRange {
  kAny,
  kPositive,        // a rate or a leveler
  kPercent1To1000,  // a productivity, percent of the base location
  kFrequency,       // leading integer 50 or 60
  kWholeNumber32,   // fits the 32-bit integer the system cuts it to
  kRentalLevel,     // names a level of the rental-level object
};

// One slot that the system reads. Names may hold the placeholders "<CB>" (each
// country base, kCountryBases), "<UoM>" (each units system, kUnitsSystems) and
// "<L>" (each rental level); the rule then stands for one slot per value.
struct SlotRule {
  RuleObject object;
  const char* card;  // the card or service that reads it, as findings are grouped
  const char* name;
  SlotKind kind;
  SlotRange range;
  // Lists read row by row together: same group, same length. nullptr: none.
  const char* companions;
  int max_rows;         // lists: rows past this are never read; 0 for other kinds
  bool blank_ends;      // lists: a " " element ends the list
  const char* instead;  // what the system does when the slot is missing or unusable
};

// The table of every slot the check knows, in the order of a country data
// object of the shipped database (the table view's column order).
std::span<const SlotRule> SlotRules();

// The country bases and units systems that "<CB>" and "<UoM>" stand for.
std::span<const char* const> CountryBases();
std::span<const char* const> UnitsSystems();

// A rule's name with its placeholders replaced: one name per country base,
// units system or level (levels are given by the caller).
std::vector<std::string> ExpandName(const std::string& name,
                                    const std::vector<std::string>& levels = {});

// The country-data slot names in table order, every placeholder expanded: the
// columns of the table view after name and code.
std::vector<std::string> CountryDataColumns();

// The column's rule (nullptr for a name that no country-data rule stands for).
const SlotRule* CountryDataRule(const std::string& column);

enum class FindingKind {
  kMissing,        // the slot or object is not there
  kWrongKind,      // a text where a number is read, a list where a text is read, ...
  kListLength,     // a list of another length than its companion lists
  kTooManyRows,    // more rows than the relocator reads
  kListEndsEarly,  // a " " element before the end: the rows after it are never read
  kOutOfRange,     // a value the system does not take as it is
  kNotFound,       // a location name that the lookups, which upper-case it, never find
  kOutOfDate,      // a rate the database's history says was set more than a year ago
};
// "missing", "wrong kind", "list length", "too many rows", "list ends early",
// "out of range", "not found", "out of date".
const char* FindingKindName(FindingKind kind);

struct Finding {
  std::string location;  // the location's name; "" for objects of no location
  std::string code;      // its ZEL code, as the system writes it
  std::string object;    // the object of the database
  std::string card;
  std::string slot;  // "" when the finding is about the whole object
  FindingKind kind;
  std::string detail;   // what is wrong
  std::string instead;  // what the system does instead
};

// A location of the location list: its name and its stored code number as text.
struct ListedLocation {
  std::string name;
  std::string code;    // "%d" of the stored number; "" when it is no number
  std::string stored;  // the stored value's text form
};

// The locations of the database, in store order (empty without a location list).
std::vector<ListedLocation> ListedLocations(const std::vector<zu::NamedObject>& database);

// The ZEL code of a stored location value as the system makes it ("%d" of the
// number, the fraction cut off); "" when the value is no usable number.
std::string ZelCodeText(const zu::Value& stored);

// The name of the country data object of code.
std::string CountryDataName(const std::string& code);

// The retain sentinel, listed like a location but without country data.
bool IsRetainSentinel(const std::string& name);

// Every finding on the database, grouped by object, then by card in the order
// of the table. Empty for a database the system reads without any fallback.
std::vector<Finding> CheckDatabase(const std::vector<zu::NamedObject>& database);

// Rates older than this many days at the check are findings.
inline constexpr long kRateDays = 365;

// Appends an "out of date" finding for every rate of a listed location that
// the database's history says was set more than kRateDays before now
// ("YYYY-MM-DDTHH:MM:SSZ"). Rates no recorded edit set have no date: they are
// not findings. CheckDatabase runs it with the time of the check.
void CheckRateDates(const std::vector<zu::NamedObject>& database, const std::string& now,
                    std::vector<Finding>& out);

// The findings on one location (its listing and its country data) alone.
std::vector<Finding> CheckLocation(const std::vector<zu::NamedObject>& database,
                                   const ListedLocation& location);

}  // namespace zel_relocdb
