// Engineering phase (EN P), item set 2312.
#include <span>

#include "host/czu_config.h"
#include "host/missing_value.h"
#include "report/report.h"
#include "scaling/card_scalers.h"

namespace {

using enum ScaleFactor;

// Field names as stored in each item. The first kOptionalFields rows are
// scaled only under engineering option 0. The hours take no man-hour
// multiplier here: phase hours follow capacity only.
constexpr std::size_t kOptionalFields = 2;
constexpr FieldRule kENPFields[] = {
    {"EnEngineeringCost", kEngineeringMoney, 0.1561},
    {"EnEngineeringHours", kNone, 0.1561},
    {"EnExpensesCost", kEngineeringMoney, 0.1561},
    {"EnIndirectsCost", kEngineeringMoney, 0.1561},
    {"EnPayrollBurdenCost", kEngineeringMoney, 0.1561},
};

constexpr const char* kPhaseField = "EnEngineeringPhase";  // text field of each item

// The item's phase, shown before its rows; a single blank when it has none.
void WritePhaseLine(FILE* report, const CzuProjectConfigItem& item) {
  char szPhase[kTextSize];
  ReadFieldText(item, kPhaseField, szPhase);
  ReportFormat(report, "\n  .......... %s = %s .......... ", kPhaseField, szPhase);
}

}  // namespace

int ScaleENPCard(CzuProject* pProject, const char* szStore, const ScaleInputs& in) {
  const std::span<const FieldRule> fields =
      FieldsForOption(kENPFields, kOptionalFields, in.nEngineeringOption == 0);
  const ItemSetCard cards[] = {{
      2312,
      "\n\n----------EN P Card information----------"
      " ",
      "\n\n ******* For Engineering Workforce: %s *******",
      EntryLine::kValidItemsOnly,
      "pzuENPItem->IsValid() failed for %s",
      fields,
      WritePhaseLine,
  }};
  return ScaleItemSetCards(pProject, szStore, cards, in);
}
