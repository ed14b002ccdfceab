// Craft wage rates (W2, record type 2309): when the plant location moves, the
// project's craft rates are replaced by the new plant location's crafts for
// workforce 1, with rates levelled by the plant currency leveler and stored in
// the new plant currency.
#include <memory>

#include "cards/cost_card_rows.h"
#include "host/czu_config.h"
#include "host/lookups.h"
#include "host/services.h"
#include "relocation/zel_object.h"
#include "relocdb/value_transfer.h"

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

  SlotRows<kMaxCrafts> codes;
  int position = 0;
  CzuSlot slot = CzuSlot::FromText(
      list2_get_slot_value(lstPLSlotNames, lstPLSlotValues, "W2Card_CwCraftCode", position));
  if (!codes.Read(slot)) m_printf("Unable to determine %s values from reloc DB", "CwCraftCode");

  SlotRows<kMaxCrafts> rates;
  position = 0;
  slot = CzuSlot::FromText(
      list2_get_slot_value(lstPLSlotNames, lstPLSlotValues, "W2Card_CwCraftWageRate", position));
  ZEL_ScaleSlotValues(slot, 1.0 / LevelerDivisor(dPLCurrencyLeveler));
  const int result = rates.Read(slot);
  if (!result) m_printf("Unable to determine %s values from reloc DB", "CwCraftWageRate");

  DeleteExistingItemSet(nUserInstance, kW2TypeCode, szSTDPath, szProjectName, szScenarioName,
                        pReportFile, "\nDeleted any previously existing W2 card information.\n");

  CzuProjectConfigItemSet crafts(nUserInstance, kW2TypeCode, szSTDPath, nullptr, nullptr,
                                 szProjectName, szScenarioName, 1, nullptr);
  if (!crafts.IsValid()) return 0;
  crafts.DeleteAllEntries();
  ReportFormat(pReportFile, "\n    |%-40.40s | %21.21s | %21.21s", " ", "Before",
               "After Relocation");
  ReportFormat(pReportFile, "\n\n ******* For Workforce # %s *******", "1");
  ReportText(pReportFile, "\n Craft Code |");

  // Entries are numbered over the crafts kept, so the names have no gaps.
  int item_count = 0;
  for (int i = 0; i < kMaxCrafts && !IsBlankRow(codes[i]); ++i) {
    if (IsBlankRow(rates[i])) continue;
    if (CraftDroppedForBase(codes[i], szNewCountryBase)) continue;
    const ItemName name(++item_count);
    crafts.AddEntry(name.text);
    std::unique_ptr<CzuProjectConfigItem> entry(crafts.InstantiateEntry(name.text));
    if (!entry) continue;
    if (entry->IsValid()) {
      entry->SetValue("CwWorkforceNumber", "1", 0);
      entry->SetValue("CwCraftCode", codes[i], 0);
      ZEL_SetValueFromText(entry.get(), "CwCraftWageRate", rates[i], szNewCurrencySymbol);
      ReportFormat(pReportFile, "\n%4.4s|%-40.40s | %21.21s | %21.21s", codes[i], " ", "deleted",
                   rates[i]);
    }
    entry->Commit();
  }
  crafts.Commit();
  return result;
}
