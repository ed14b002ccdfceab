// Units card (M1): wire-size and driver-power input units of the new plant
// location. The wire-size decision is the one the relocation object made at
// initialisation (DecideWireSizeUnits), taken again on the card's own units so
// the electrical relocator converts the sizes exactly when this card changes.
#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/missing_value.h"
#include "host/services.h"
#include "host/text_buffer.h"
#include "relocation/zel_object.h"
#include "relocdb/wire_size_units.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

constexpr int kSpecialUnitsTypeCode = 2233;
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

int CZelObject::Process_M1CardInfo() {
  if (!bPlantLocRelocated) return 1;

  ReportText(pReportFile, "\n\n--------M1 Card information--------");
  ReportColumnHeading(pReportFile);

  CzuProjectConfigItem item(nUserInstance, kSpecialUnitsTypeCode, szSTDPath, nullptr,
                            kSpecialUnitsItem, szProjectName, szScenarioName, 1, nullptr);
  if (!item.IsValid()) return 0;

  char presentUnits[kCardTextSize] = "";
  CzuSlot slot;
  item.GetValue(kWireSizeUnitsField, slot);
  ReadSlotText(slot, presentUnits);

  const WireSizeUnitsDecision decision =
      DecideWireSizeUnits(presentUnits, szCountryBase, szPlantLocSymbol);
  nUnitWireSize = decision.convert;
  CopyText(szWireSizeUnitsInput, decision.units);

  ReportTextRow(pReportFile, kRowTag, kWireSizeUnitsField, presentUnits, szWireSizeUnitsInput);
  item.SetValue(kWireSizeUnitsField, szWireSizeUnitsInput, 0);

  // Empty when the item has none, or holds the store's missing value.
  char presentPower[kCardTextSize] = "";
  if (!HoldsMissingValue(item, kDriverPowerUnitsField)) {
    item.GetValue(kDriverPowerUnitsField, presentPower);
  }
  replace_newline_withblank(presentPower);
  const char* newPower = DriverPowerUnitsFor(szFreqPL);
  ReportTextRow(pReportFile, kRowTag, kDriverPowerUnitsField, presentPower, newPower);
  item.SetValue(kDriverPowerUnitsField, newPower, 0);

  item.Commit();
  return 1;
}
