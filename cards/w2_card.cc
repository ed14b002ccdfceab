// Craft wage rates (W2, record type 2309): when the plant location moves, the
// project's craft rates are replaced by the new plant location's crafts for
// workforce 1, with rates levelled by the plant currency leveler and stored in
// the new plant currency.
#include <cstring>
#include <memory>

#include "cards/card_relocators.h"
#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "relocdb/country_data_values.h"
#include "relocdb/value_transfer.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

constexpr int kMaxCrafts = 50;

// Craft 59 has no counterpart under the UK and EU country bases.
bool CraftDroppedForBase(const char* craft_code, const char* country_base) {
  return std::strcmp(craft_code, "59") == 0 &&
         (EqualsNoCase(country_base, "UK") || EqualsNoCase(country_base, "EU"));
}

}  // namespace

int RelocateW2Card(const RelocationContext& context) {
  if (!context.plant.relocated) return 1;
  FILE* report = context.report;
  const CStrList& plantNames = *context.plantSlotNames;
  const CStrList& plantValues = *context.plantSlotValues;

  StartCardSection(report, "W2");

  SlotRows codes(kMaxCrafts);
  CzuSlot slot = CountryDataSlot(plantNames, plantValues, "W2Card_CwCraftCode");
  if (!codes.Read(slot)) m_printf("Unable to determine %s values from reloc DB", "CwCraftCode");

  SlotRows rates(kMaxCrafts);
  slot = CountryDataSlot(plantNames, plantValues, "W2Card_CwCraftWageRate");
  ZEL_ScaleSlotValues(slot, 1.0 / LevelerDivisor(context.factors.plantCurrencyLeveler));
  const int result = rates.Read(slot);
  if (!result) m_printf("Unable to determine %s values from reloc DB", "CwCraftWageRate");

  DeleteExistingItemSet(context, kW2CardType, context.scenarioName,
                        "\nDeleted any previously existing W2 card information.\n");

  std::unique_ptr<CzuProjectConfigItemSet> crafts = OpenEmptiedItemSet(context, kW2CardType);
  if (!crafts) return 0;
  ReportEntryColumnHeading(report);
  ReportFormat(report, "\n\n ******* For Workforce # %s *******", "1");
  ReportText(report, "\n Craft Code |");

  // Entries are numbered over the crafts kept, so the names have no gaps.
  int item_count = 0;
  for (int i = 0; i < kMaxCrafts && !IsBlankRow(codes[i]); ++i) {
    if (IsBlankRow(rates[i])) continue;
    if (CraftDroppedForBase(codes[i], context.basis.newCountryBase)) continue;
    AddNumberedItem(*crafts, ++item_count, [&](CzuProjectConfigItem& entry) {
      entry.SetValue("CwWorkforceNumber", "1", 0);
      entry.SetValue("CwCraftCode", codes[i], 0);
      ZEL_SetValueFromText(&entry, "CwCraftWageRate", rates[i], context.basis.newCurrencySymbol);
      ReportItemRow(report, codes[i], " ", "deleted", rates[i]);
    });
  }
  crafts->Commit();
  return result;
}
