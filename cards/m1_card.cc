// Units card (M1): wire-size and driver-power input units of the new plant
// location. The wire-size decision is the one the relocation object made at
// initialisation (DecideWireSizeUnits), taken again on the card's own units so
// the electrical relocator converts the sizes exactly when this card changes.
#include "cards/card_relocators.h"
#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/missing_value.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "relocdb/wire_size_units.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

constexpr const char* kSpecialUnitsItem = "Special Units";
constexpr const char* kWireSizeUnitsField = "UmWireSizeInputUnits";        // stored field
constexpr const char* kDriverPowerUnitsField = "UmDriverPowerInputUnits";  // stored field
constexpr const char* kRowTag = "    ";

// Driver power is rated in horsepower on 60 Hz supplies and kilowatts on 50 Hz.
struct DriverPowerUnits {
  const char* frequency;
  const char* units;
};
constexpr DriverPowerUnits kDriverPowerUnits[] = {{"60", "HP"}, {"50", "KW"}};

const char* DriverPowerUnitsFor(const char* frequency) {
  for (const DriverPowerUnits& row : kDriverPowerUnits) {
    if (EqualsNoCase(frequency, row.frequency)) return row.units;
  }
  return " ";
}

}  // namespace

int RelocateM1Card(const RelocationContext& context, WireSizeUnits& decided) {
  if (!context.plant.relocated) return 1;
  FILE* report = context.report;

  StartCardSection(report, "M1");

  CzuProjectConfigItem item(context.userInstance, kM1CardType, context.stdPath, nullptr,
                            kSpecialUnitsItem, context.projectName, context.scenarioName, 1,
                            nullptr);
  if (!item.IsValid()) return 0;

  char presentUnits[kTextSize] = "";
  CzuSlot slot;
  item.GetValue(kWireSizeUnitsField, slot);
  ReadSlotText(slot, presentUnits);

  const WireSizeUnitsDecision decision =
      DecideWireSizeUnits(presentUnits, context.basis.countryBase, context.plant.symbol);
  decided.convert = decision.convert;
  CopyText(decided.units, decision.units);

  ReportTextRow(report, kRowTag, kWireSizeUnitsField, presentUnits, decided.units);
  item.SetValue(kWireSizeUnitsField, decided.units, 0);

  // Empty when the item has none, or holds the store's missing value.
  char presentPower[kTextSize] = "";
  if (!HoldsMissingValue(item, kDriverPowerUnitsField)) {
    item.GetValue(kDriverPowerUnitsField, presentPower);
  }
  replace_newline_withblank(presentPower);
  const char* newPower = DriverPowerUnitsFor(context.plantValues.plantFrequency);
  ReportTextRow(report, kRowTag, kDriverPowerUnitsField, presentPower, newPower);
  item.SetValue(kDriverPowerUnitsField, newPower, 0);

  item.Commit();
  return 1;
}
