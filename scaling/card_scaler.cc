#include "scaling/card_scaler.h"

#include <memory>

#include "host/czu_config.h"
#include "host/czu_project.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "report/report.h"
#include "report/report_rows.h"
#include "scaling/power_law.h"

namespace {

void WriteHeadings(FILE* report, const char* szHeading) {
  ReportText(report, szHeading);
  ReportScalingColumnHeading(report, "Before", "After Relocation");
}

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

// Every entry of one valid set, then the set's Commit.
void ScaleEntries(CzuProjectConfigItemSet& set, const ItemSetCard& card, const ScaleInputs& in,
                  FILE* report) {
  CStrList entries;
  if (!set.GetEntries(entries)) entries.RemoveAll();  // an unlistable set counts as empty
  for (const std::string& entry : entries.items()) {
    char szItemName[kTextSize];
    CopyText(szItemName, entry);
    if (card.entryLine == EntryLine::kFirstForEveryEntry) {
      ReportFormat(report, card.szEntryLine, szItemName);
    }
    std::unique_ptr<CzuProjectConfigItem> item(set.InstantiateEntry(szItemName));
    if (!item || !item->IsValid()) {
      m_printf(card.szInvalidItemMessage, szItemName);
      continue;
    }
    if (card.entryLine == EntryLine::kValidItemsOnly) {
      ReportFormat(report, card.szEntryLine, szItemName);
    }
    if (card.pfnItemPrelude) card.pfnItemPrelude(report, *item);
    ScaleFields(*item, card.fields, in, report);
    item->Commit();
  }
  set.Commit();
}

}  // namespace

ReportAppender::ReportAppender() : pFile_(OpenReport("a")) {}

ReportAppender::~ReportAppender() { CloseReport(pFile_); }

double ScaledFieldValue(double dOld, const FieldRule& rule, const ScaleInputs& in) {
  double dNew = dOld * FactorValue(rule.factor, in);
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
    object.SetValue(rule.szField, dNew, szUnits, 0);
  }
}

int ScaleRecordCard(CzuProject* pProject, const char* szStore, const RecordCard& card,
                    const ScaleInputs& in) {
  CzuProjectConfig record(pProject->UserInstance(), card.nTypeCode, szStore, nullptr,
                          pProject->ProjectName(), nullptr, 0, nullptr);
  ReportAppender report;
  WriteHeadings(report.stream(), card.szHeading);
  if (!record.IsValid()) return 0;
  ScaleFields(record, card.fields, in, report.stream());
  record.Commit();
  return 1;
}

int ScaleItemSetCards(CzuProject* pProject, const char* szStore, std::span<const ItemSetCard> cards,
                      const ScaleInputs& in) {
  ReportAppender report;
  bool anyValid = false;
  for (const ItemSetCard& card : cards) {
    CzuProjectConfigItemSet set(pProject->UserInstance(), card.nTypeCode, szStore, nullptr, nullptr,
                                pProject->ProjectName(), nullptr, 0, nullptr);
    WriteHeadings(report.stream(), card.szHeading);
    if (!set.IsValid()) continue;
    anyValid = true;
    ScaleEntries(set, card, in, report.stream());
  }
  return anyValid ? 1 : 0;
}
