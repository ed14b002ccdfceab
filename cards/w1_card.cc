// General wage rates (W1, record type 2307): when the plant location moves, the
// project's workforces are replaced by a single workforce, "Item 1" numbered
// "1", filled from the new plant location's country data. The contractor and
// craft wage-rate cards point at that workforce.
#include <cstdlib>
#include <memory>

#include "cards/card_relocators.h"
#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/lookups.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "relocdb/value_transfer.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

// How a plant-data text becomes the field's new value.
enum class W1Value {
  kText,         // the text unchanged
  kInteger,      // its leading integer ("2.5" gives "2", no digits "0")
  kIndirects,    // " " for exactly "est", "-" for anything else
  kMoneyLevels,  // its number divided by the plant currency leveler, "%f"
};

struct W1Field {
  const char* field;
  const char* source_slot;  // plant-data slot
  W1Value kind;
  const char* row_tag;
};

constexpr const char* kRow47 = " 47 ";
constexpr const char* kRow34 = " 34 ";
constexpr const char* kRow30 = " 30 ";

// Written in this order after the workforce number.
constexpr W1Field kW1Fields[] = {
    {"CwNumberShifts", "W1Card_CwNumberShifts", W1Value::kInteger, kRow47},
    {"CwProductivityAdjustment", "W1Card_CwProductivityAdjustment", W1Value::kText, kRow34},
    {"CwIndirects", "WCard(Indirects)", W1Value::kIndirects, kRow30},
    {"CwStandardWorkWeek", "W1Card_CwStandardWorkWeek", W1Value::kText, kRow34},
    {"CwOvertime", "W1Card_CwOvertime", W1Value::kText, kRow34},
    {"CwOvertimeRatePercentStandard", "W1Card_CwOvertimeRatePercentStandard", W1Value::kText,
     kRow34},
    {"CwForemanWagePercentCraftRate", "W1Card_CwForemanWagePercentCraftRate", W1Value::kText,
     kRow34},
    {"CwHelperWageRate", "W1Card_CwHelperWageRate", W1Value::kMoneyLevels, kRow34},
};

// The new value of field from the plant data's text.
void NewW1Value(const W1Field& field, const CzuString& source, double leveler,
                char (&value)[kTextSize]) {
  if (field.kind == W1Value::kIndirects) {
    CopyText(value, source.Compare("est") == 0 ? " " : "-");
    return;
  }
  if (source.IsBlank()) {
    CopyText(value, kBlankRow);
    return;
  }
  switch (field.kind) {
    case W1Value::kInteger:
      FormatText(value, sizeof value, "%d", std::atoi(source.Text()));
      break;
    case W1Value::kMoneyLevels:
      FormatText(value, sizeof value, "%f", std::atof(source.Text()) * (1.0 / leveler));
      break;
    default:
      CopyText(value, source.Text());
      // The text is shown in a report row and stored: a line feed would break both.
      replace_newline_withblank(value);
      break;
  }
}

}  // namespace

int RelocateW1Card(const RelocationContext& context) {
  if (!context.plant.relocated) return 1;
  FILE* report = context.report;

  StartCardSection(report, "W1");
  DeleteExistingItemSet(context, kW1CardType, context.scenarioName,
                        "\nDeleted any previously existing W1 card information.\n");

  std::unique_ptr<CzuProjectConfigItemSet> workforces = OpenEmptiedItemSet(context, kW1CardType);
  if (!workforces) return 0;

  const ItemName name(1);
  ReportFormat(report, "\n\n ******* For Workforce: %s *******", name.text);
  workforces->AddEntry(name.text);
  std::unique_ptr<CzuProjectConfigItem> entry(workforces->InstantiateEntry(name.text));
  if (!entry || !entry->IsValid()) {
    entry.reset();
    workforces->Commit();
    return 1;
  }

  entry->SetValue("CwWorkforceNumber", "1", 0);
  const double leveler = LevelerDivisor(context.factors.plantCurrencyLeveler);
  for (const W1Field& field : kW1Fields) {
    int position = 0;
    const CzuString source = list2_get_slot_value(*context.plantSlotNames, *context.plantSlotValues,
                                                  field.source_slot, position);
    char value[kTextSize];
    NewW1Value(field, source, leveler, value);
    // The old card is gone, so every Before column is blank.
    ReportTextRow(report, field.row_tag, field.field, " ", value);
    ZEL_SetValueFromText(entry.get(), field.field, value, " ");
  }

  const double plantProductivity = context.factors.plantProductivity;
  if (plantProductivity > 0) {
    char productivity[kTextSize];
    FormatText(productivity, sizeof productivity, "%7.2f", plantProductivity);
    ReportTextRow(report, kRow34, "CwProductivityPercentAllCrafts", " ", productivity);
    ReportText(report, "\nCheck with Dr. Ulo: W1 productivity percent all crafts\n");
    ZEL_SetValueFromText(entry.get(), "CwProductivityPercentAllCrafts", productivity, "PERCENT");
  }

  ApplyRuleSet(context, "W1Card_", entry.get());
  entry->Commit();
  entry.reset();
  workforces->Commit();
  return 1;
}
