// Craft wage rates (W2, record type 2309): when the plant location moves, the
// project's craft rates are replaced by the new plant location's crafts for
// workforce 1, with rates levelled by the plant currency leveler and stored in
// the new plant currency.
#include <cstring>
#include <memory>

#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/services.h"
#include "host/text_buffer.h"
#include "relocation/zel_object.h"
#include "relocdb/country_data_values.h"
#include "relocdb/value_transfer.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

constexpr int kW2TypeCode = 2309;
constexpr int kMaxCrafts = 50;

// Craft 59 has no counterpart under the UK and EU country bases.
bool CraftDroppedForBase(const char* craft_code, const char* country_base) {
  return std::strcmp(craft_code, "59") == 0 &&
         (EqualsNoCase(country_base, "UK") || EqualsNoCase(country_base, "EU"));
}

}  // namespace

int CZelObject::Process_W2CardInfo() {
  if (!bPlantLocRelocated) return 1;

  ReportText(pReportFile, "\n\n--------W2 Card information--------");
  ReportColumnHeading(pReportFile);

  SlotRows codes(kMaxCrafts);
  CzuSlot slot = CountryDataSlot(lstPLSlotNames, lstPLSlotValues, "W2Card_CwCraftCode");
  if (!codes.Read(slot)) m_printf("Unable to determine %s values from reloc DB", "CwCraftCode");

  SlotRows rates(kMaxCrafts);
  slot = CountryDataSlot(lstPLSlotNames, lstPLSlotValues, "W2Card_CwCraftWageRate");
  ZEL_ScaleSlotValues(slot, 1.0 / LevelerDivisor(dPLCurrencyLeveler));
  const int result = rates.Read(slot);
  if (!result) m_printf("Unable to determine %s values from reloc DB", "CwCraftWageRate");

  DeleteExistingItemSet(nUserInstance, kW2TypeCode, szSTDPath, szProjectName, szScenarioName,
                        pReportFile, "\nDeleted any previously existing W2 card information.\n");

  std::unique_ptr<CzuProjectConfigItemSet> crafts =
      OpenEmptiedItemSet(nUserInstance, kW2TypeCode, szSTDPath, szProjectName, szScenarioName);
  if (!crafts) return 0;
  ReportFormat(pReportFile, "\n    |%-40.40s | %21.21s | %21.21s", " ", "Before",
               "After Relocation");
  ReportFormat(pReportFile, "\n\n ******* For Workforce # %s *******", "1");
  ReportText(pReportFile, "\n Craft Code |");

  // Entries are numbered over the crafts kept, so the names have no gaps.
  int item_count = 0;
  for (int i = 0; i < kMaxCrafts && !IsBlankRow(codes[i]); ++i) {
    if (IsBlankRow(rates[i])) continue;
    if (CraftDroppedForBase(codes[i], szNewCountryBase)) continue;
    AddNumberedItem(*crafts, ++item_count, [&](CzuProjectConfigItem& entry) {
      entry.SetValue("CwWorkforceNumber", "1", 0);
      entry.SetValue("CwCraftCode", codes[i], 0);
      ZEL_SetValueFromText(&entry, "CwCraftWageRate", rates[i], szNewCurrencySymbol);
      ReportFormat(pReportFile, "\n%4.4s|%-40.40s | %21.21s | %21.21s", codes[i], " ", "deleted",
                   rates[i]);
    });
  }
  crafts->Commit();
  return result;
}
