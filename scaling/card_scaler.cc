#include "scaling/card_scaler.h"

#include <memory>
#include <string>
#include <vector>

#include "host/czu_config.h"
#include "host/czu_project.h"
#include "host/missing_value.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "report/report.h"
#include "report/report_rows.h"
#include "scaling/power_law.h"

namespace {

void WriteHeadings(FILE* report, const char* szHeading) {
  ReportHeadingText(report, szHeading);
  ReportScalingColumnHeading(report, "Before", "After Relocation");
}

// A rule without a factor gets 1.0, so its field changes through the capacity exponent alone.
double FactorValue(ScaleFactor factor, const ScaleInputs& in) {
  switch (factor) {
    case ScaleFactor::kMoney:
      return in.dMoneyMultiplier;
    case ScaleFactor::kManhours:
      return in.dManhourMultiplier;
    case ScaleFactor::kEngineeringMoney:
      return in.dEngrMoneyFactor;
    case ScaleFactor::kNone:
      break;
  }
  return 1.0;
}

bool OptionIsZero(ScaleOption option, const ScaleInputs& in) {
  switch (option) {
    case ScaleOption::kCivil:
      return in.nCivilOption == 0;
    case ScaleOption::kEngineering:
      return in.nEngineeringOption == 0;
    case ScaleOption::kNone:
      break;
  }
  return true;
}

// The rules of set under this run's options, each repeat under its own name
// (names holds the names the rules point into).
std::vector<FieldRule> RulesOf(const ScaledSet& set, const ScaleInputs& in,
                               std::vector<std::string>& names) {
  // The optional fields must come first in the table, since a nonzero option drops the leading
  // optionalCount rules. With five fields and a count of 2, option 0 keeps all five and option 1
  // the last three.
  const std::span<const FieldRule> fields =
      OptionIsZero(set.option, in) ? set.fields : set.fields.subspan(set.optionalCount);
  if (set.repeats == 1) return {fields.begin(), fields.end()};
  names.clear();
  // All names are stored before any c_str() is taken, because a growing vector may move its
  // strings and leave earlier pointers dangling. Both loops run in the same order, so n pairs each
  // rule with its own name. The caller must keep names alive and unchanged while it uses the
  // rules.
  for (int k = 1; k <= set.repeats; ++k) {
    for (const FieldRule& rule : fields) names.push_back(RepeatedFieldName(rule.szField, k));
  }
  std::vector<FieldRule> rules;
  std::size_t n = 0;
  for (int k = 1; k <= set.repeats; ++k) {
    for (const FieldRule& rule : fields)
      rules.push_back({names[n++].c_str(), rule.factor, rule.exponent});
  }
  return rules;
}

// Every entry of one valid set, then the set's Commit.
void ScaleEntries(CzuProjectConfigItemSet& items, const ScaledSet& set,
                  std::span<const FieldRule> rules, const ScaleInputs& in, FILE* report) {
  CStrList entries;
  if (!items.GetEntries(entries)) entries.RemoveAll();  // an unlistable set counts as empty
  for (const std::string& entry : entries.items()) {
    char szItemName[kTextSize];
    CopyText(szItemName, entry);
    // Written before the item is checked, so an entry that turns out invalid still has its line;
    // kValidItemsOnly waits until the check has passed.
    if (set.entryLine == EntryLine::kFirstForEveryEntry) {
      ReportEntryLine(report, set.szEntryLabel, szItemName);
    }
    std::unique_ptr<CzuProjectConfigItem> item(items.InstantiateEntry(szItemName));
    // A bad entry is skipped with a message; the remaining entries and the set's Commit still go
    // ahead.
    if (!item || !item->IsValid()) {
      m_printf(set.szInvalidItemMessage, szItemName);
      continue;
    }
    if (set.entryLine == EntryLine::kValidItemsOnly) {
      ReportEntryLine(report, set.szEntryLabel, szItemName);
    }
    if (set.szShownField) {
      char text[kTextSize];
      ReadFieldText(*item, set.szShownField, text);
      ReportShownFieldLine(report, set.szShownField, text);
    }
    ScaleFields(*item, rules, in, report);
    item->Commit();
  }
  items.Commit();
}

int ScaleRecord(CzuProject* pProject, const char* szStore, const ScaledSet& set,
                const ScaleInputs& in) {
  CzuProjectConfig record(pProject->UserInstance(), set.nTypeCode, szStore, nullptr,
                          pProject->ProjectName(), nullptr, 0, nullptr);
  ReportAppender report;
  // The headings come before the validity check, so an invalid record still leaves an empty
  // section in the report.
  WriteHeadings(report.stream(), set.szHeading);
  if (!record.IsValid()) return 0;
  std::vector<std::string> names;
  // The temporary rules vector lives until this call ends, and names, declared outside it,
  // outlives the rules pointing into it.
  ScaleFields(record, RulesOf(set, in, names), in, report.stream());
  record.Commit();
  return 1;
}

int ScaleItemSets(CzuProject* pProject, const char* szStore, std::span<const ScaledSet> sets,
                  const ScaleInputs& in) {
  ReportAppender report;
  bool anyValid = false;
  for (const ScaledSet& set : sets) {
    CzuProjectConfigItemSet items(pProject->UserInstance(), set.nTypeCode, szStore, nullptr,
                                  nullptr, pProject->ProjectName(), nullptr, 0, nullptr);
    WriteHeadings(report.stream(), set.szHeading);
    if (!items.IsValid()) continue;
    anyValid = true;
    std::vector<std::string> names;
    ScaleEntries(items, set, RulesOf(set, in, names), in, report.stream());
  }
  return anyValid ? 1 : 0;
}

}  // namespace

ReportAppender::ReportAppender() : pFile_(OpenReport("a")) {}

ReportAppender::~ReportAppender() { CloseReport(pFile_); }

double ScaledFieldValue(double dOld, const FieldRule& rule, const ScaleInputs& in) {
  double dNew = dOld * FactorValue(rule.factor, in);
  // The capacity step works on the already multiplied value: 100 with a factor of 1.5 enters it as
  // 150. A rule without an exponent ignores the capacity.
  if (rule.exponent) dNew = CapacityScaled(dNew, *rule.exponent, in.dCapacityScaleUp);
  return dNew;
}

void ScaleFields(CzuGenericObject& object, std::span<const FieldRule> rules, const ScaleInputs& in,
                 FILE* report) {
  for (const FieldRule& rule : rules) {
    double dOld = 0;
    // The units are kept so that a quantity is scaled in the units it is
    // stored in and stays in them.
    char szUnits[kTextSize] = "";
    if (!object.GetValue(rule.szField, dOld, szUnits, sizeof szUnits)) continue;
    const double dNew = ScaledFieldValue(dOld, rule, in);
    ReportValueRow(report, rule.szField, dOld, dNew);
    // The unrounded value is stored; only the report row is limited to three decimals. 0.0004
    // times 1.5 is stored as about 0.0006 but shown as 0.001.
    object.SetValue(rule.szField, dNew, szUnits, 0);
  }
}

int ScaleCard(CzuProject* pProject, const char* szStore, const ScaledCard& card,
              const ScaleInputs& in) {
  if (card.sets.empty()) return 0;
  // The first set's label decides for the whole card, so records and item sets must not be mixed
  // in one card. The empty check above must precede front().
  if (card.sets.front().szEntryLabel) return ScaleItemSets(pProject, szStore, card.sets, in);
  int result = 0;
  // The |= runs ScaleRecord for every set, even after one has returned 1; a short-circuiting ||
  // would leave later records unscaled.
  for (const ScaledSet& set : card.sets) result |= ScaleRecord(pProject, szStore, set, in);
  return result;
}
