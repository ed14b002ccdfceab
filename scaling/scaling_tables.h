// The tables of the project-level scaling: every card it scales, in the order
// it scales them, with the configuration record or item sets of the card and
// the rule of every field. The scalers walk these tables, the tests take their
// fields from them and docs/scaling-fields.md is written from them
// (ScalingFieldTables), so that there is one list of the scaled fields.
//
// A field rule names a field, the factor it is multiplied by and an optional
// capacity exponent:  new = old * factor * PowerLaw(capacity, exponent).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

enum class ScaleFactor { kNone, kMoney, kManhours, kEngineeringMoney };

inline constexpr std::optional<double> kNoPowerLaw = std::nullopt;

struct FieldRule {
  const char* szField;  // field read and stored, and the report label
  ScaleFactor factor;
  std::optional<double> exponent;  // capacity exponent; kNoPowerLaw for none
};

// The run option that decides whether a set's leading fields are scaled.
enum class ScaleOption { kNone, kCivil, kEngineering };

enum class EntryLine {
  kFirstForEveryEntry,  // written before the item is instantiated
  kValidItemsOnly,      // written for a valid item, before its fields
};

// One configuration record or item set of a card.
struct ScaledSet {
  const char* szName;  // as the field list names it: "T", "CIVIL", "PC CTRL"
  int nTypeCode;
  const char* szHeading;              // the first line of its report section
  std::span<const FieldRule> fields;  // in report order; may be empty
  // The first optionalCount fields are scaled only when option is 0.
  std::size_t optionalCount = 0;
  ScaleOption option = ScaleOption::kNone;
  // The fields are held repeats times: the first under their own names,
  // repeat k = 2, 3, ... under "[k] " followed by the name.
  int repeats = 1;
  // Item sets only; nullptr for a configuration record. The entry line reads
  // "For <szEntryLabel>: <entry>".
  const char* szEntryLabel = nullptr;
  EntryLine entryLine = EntryLine::kFirstForEveryEntry;
  const char* szInvalidItemMessage = nullptr;  // m_printf format, %s = entry name
  // A text field shown before each valid item's rows (nullptr: none).
  const char* szShownField = nullptr;
};

// One card of the run: its status line and its sets, scaled in this order.
struct ScaledCard {
  int nPercent;
  const char* szStatus;
  std::span<const ScaledSet> sets;
};

// Every card of the project-level scaling, in run order.
std::span<const ScaledCard> ScalingTables();

// The name under which repeat k (1, 2, ...) of field is held.
std::string RepeatedFieldName(const char* field, int k);

// The scaling tables as the Markdown of docs/scaling-fields.md: the records'
// table, the item sets' table and the note on repeated fields.
std::string ScalingFieldTables();
