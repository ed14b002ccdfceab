// The shared card scaler of the project-level scaling: every card is a table of
// field rules that these functions walk.
//
// A field rule names a field, the factor it is multiplied by and an optional
// capacity exponent:  new = old * factor * PowerLaw(capacity, exponent).
// A field that is absent or not numeric is skipped without a report row; every
// other field gets a numeric report row and is stored back as a number in the
// units it was read with. Each card run opens the report "ZelReport.txt" for
// appending and closes it before returning; when the report cannot be opened
// the values are still scaled and stored, without rows.
#pragma once

#include <cstdio>
#include <optional>
#include <span>

class CzuProject;
class CzuGenericObject;
class CzuProjectConfigItem;

// The inputs of one scaling run, after validation.
struct ScaleInputs {
  int nCivilOption = 0;
  int nEngineeringOption = 0;
  double dMoneyMultiplier = 1.0;
  double dManhourMultiplier = 1.0;
  double dCapacityScaleUp = 1.0;
  // Used by the engineering cards in place of the money multiplier.
  double dEngrMoneyFactor = 1.0;
};

enum class ScaleFactor { kNone, kMoney, kManhours, kEngineeringMoney };

inline constexpr std::optional<double> kNoPowerLaw = std::nullopt;

struct FieldRule {
  const char* szField;  // field read and stored, and the report label
  ScaleFactor factor;
  std::optional<double> exponent;  // capacity exponent; kNoPowerLaw for none
};

// The rules of a card whose first optionalCount rules are scaled only under one
// option of the run: all of them when withOptional, else the rest.
// REQUIRES: optionalCount <= rules.size().
constexpr std::span<const FieldRule> FieldsForOption(std::span<const FieldRule> rules,
                                                     std::size_t optionalCount, bool withOptional) {
  return withOptional ? rules : rules.subspan(optionalCount);
}

// A card held in one configuration record.
struct RecordCard {
  int nTypeCode;
  const char* szHeading;
  std::span<const FieldRule> fields;  // may be empty: the record is only committed
};

enum class EntryLine {
  kFirstForEveryEntry,  // written before the item is instantiated
  kValidItemsOnly,      // written for a valid item, before its fields
};

// A card held in an item set, one item per entry.
struct ItemSetCard {
  int nTypeCode;
  const char* szHeading;
  const char* szEntryLine;  // printf format, %s = entry name
  EntryLine entryLine;
  const char* szInvalidItemMessage;  // m_printf format, %s = entry name
  std::span<const FieldRule> fields;
  // Written for each valid item before its fields (nullptr: nothing).
  void (*pfnItemPrelude)(FILE* report, const CzuProjectConfigItem& item) = nullptr;
};

// Appends to "ZelReport.txt" for the object's life; stream() is nullptr when the
// file could not be opened (the report helpers then write nothing).
class ReportAppender {
 public:
  ReportAppender();
  ~ReportAppender();
  ReportAppender(const ReportAppender&) = delete;
  ReportAppender& operator=(const ReportAppender&) = delete;
  FILE* stream() const { return pFile_; }

 private:
  FILE* pFile_ = nullptr;
};

// old * factor * PowerLaw(capacity, exponent) for one rule.
double ScaledFieldValue(double dOld, const FieldRule& rule, const ScaleInputs& in);

// Scales every field of rules that object holds (row, store); no Commit.
void ScaleFields(CzuGenericObject& object, std::span<const FieldRule> rules, const ScaleInputs& in,
                 FILE* report);

// Writes the card heading and the column heading; when the record typeCode of
// project's store is valid, scales its fields and commits it. Returns 1 when the
// record was valid, else 0.
int ScaleRecordCard(CzuProject* pProject, const char* szStore, const RecordCard& card,
                    const ScaleInputs& in);

// Runs each card in order on one report handle: heading and column heading, and
// when the set is valid, every entry (entry line, item check with the card's
// message, fields, item Commit) and the set's Commit. Returns 1 when at least
// one set was valid, else 0.
int ScaleItemSetCards(CzuProject* pProject, const char* szStore, std::span<const ItemSetCard> cards,
                      const ScaleInputs& in);
