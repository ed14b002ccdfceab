// Equipment rental (ER, record type 2315): when the plant location moves, the
// project's rental items are replaced by the rental items that the relocation
// database lists for the new location's construction technology level, each
// marked for deletion.
#include <memory>

#include "cards/card_relocators.h"
#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/lookups.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

constexpr int kMaxRentalItems = 100;
// Relocation-database object holding, per level, the rental items.
constexpr const char* kLevelObjectName = "###___ERCard_ConstructionTechnologyLevel";

}  // namespace

int RelocateErCard(const RelocationContext& context) {
  if (!context.plant.relocated) return 1;
  FILE* report = context.report;

  ReportCardHeading(report, "ER");
  ReportFormat(report, "\nRE#|%-40.40s | %21.21s | %21.21s", " ", "ACTION CODE",
               "RENTAL EQUIP DESC");

  // The old card goes first, before the new location's items are known: a
  // level without items leaves the project without an ER card.
  DeleteExistingItemSet(context, kErCardType, nullptr,
                        "\nDeleted any previously existing ER card information.\n");

  int position = 0;
  CzuString level = list2_get_slot_value(*context.plantSlotNames, *context.plantSlotValues,
                                         "ERCard_ConstructionTechnologyLevel", position);
  // Moved in whole: GCC 12 warns falsely on assigning the one-character text
  // (-Wrestrict, GCC bug 105329).
  if (level.IsBlank()) level = CzuString(kBlankRow);

  CzuGenericObject level_object(context.userInstance, context.relocDb ? context.relocDb->DB() : "",
                                kLevelObjectName, 0, nullptr, 0);
  if (!level_object.IsValid()) {
    char text[kTextSize];
    FormatText(text, sizeof text, "Invalid Object: %s", kLevelObjectName);
    MessageBoxA(nullptr, text, "ZEL: RELOCATION", MB_OK);
    return 0;
  }

  SlotRows numbers(kMaxRentalItems);
  SlotRows descriptions(kMaxRentalItems);
  CzuSlot slot;
  level_object.GetValue((CzuString("ERCard_ErRentalEquipmentNumber_") + level).Text(), slot);
  numbers.Read(slot);
  slot.Clear();
  level_object.GetValue((CzuString("ERCard_ErRentalItemDescription_") + level).Text(), slot);
  const int result = descriptions.Read(slot);

  std::unique_ptr<CzuProjectConfigItemSet> new_set = OpenEmptiedItemSet(context, kErCardType);
  if (!new_set) return 0;
  ReportEntryColumnHeading(report);
  ReportText(report,
             "\nCheck with Pem; Use ** instead of 1 for Contractor number  after it is fixed. \n");

  for (int i = 0; i < kMaxRentalItems && !IsBlankRow(numbers[i]); ++i) {
    AddNumberedItem(*new_set, i + 1, [&](CzuProjectConfigItem& entry) {
      entry.SetValue("ErRentalEquipmentNumber", numbers[i], 0);
      entry.SetValue("ErRentalItemDescription", descriptions[i], 0);
      entry.SetValue("ErRentalActionCode", "DELETE", 0);
      entry.SetValue("CsContractorNumber", "**", 0);
      ReportItemRow(report, numbers[i], " ", "deleted", descriptions[i]);
    });
  }
  new_set->Commit();
  return result;
}
