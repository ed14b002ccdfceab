// Engineering discipline (EN D, record type 2311): when the engineering
// location moves, the project's discipline rows are replaced by the new
// engineering location's rows for engineering workforce 1. The relocation
// database holds the discipline wage rates in the engineering location's
// currency; they are stored in the plant location's currency.
#include <iterator>
#include <memory>

#include "cards/cost_card_rows.h"
#include "host/czu_config.h"
#include "host/services.h"
#include "relocation/zel_object.h"
#include "relocdb/value_transfer.h"

namespace {

constexpr int kENDTypeCode = 2311;
constexpr int kMaxDisciplineRows = 77;

// Engineering-location list slots, in reading order, and the field each fills.
struct DisciplineList {
  const char* slot;
  const char* field;
};
constexpr DisciplineList kDisciplineLists[] = {
    {"EN DCard_EnEngineeringPhase", "EnEngineeringPhase"},
    {"EN DCard_EnEngineeringDiscipline", "EnEngineeringDiscipline"},
    {"EN DCard_EnEngineeringDisciplineWageRate", "EnEngineeringDisciplineWageRate"},
};
enum DisciplineListIndex { kPhase, kDiscipline, kWageRate, kDisciplineListCount };
static_assert(std::size(kDisciplineLists) == kDisciplineListCount);

}  // namespace

int CZelObject::Process_ENDCardInfo() {
  if (!bEngrLocRelocated) return 1;

  ReportText(pReportFile, "\n\n--------END Card information--------");
  ReportColumnHeading(pReportFile);

  if (!pELCountryData || !pELCountryData->IsValid()) {
    m_printf("FATAL Error: Unable to find EN D values from reloc DB for %s", szEngrLocation);
    return 0;
  }

  // Engineering-currency rates become plant-currency rates, levelled by the
  // engineering location's leveler.
  const double rate_factor = ConvRatePLCUperELCU / LevelerDivisor(dELCurrencyLeveler);

  SlotRows<kMaxDisciplineRows> rows[kDisciplineListCount];
  int result = 0;
  CzuSlot slot;
  for (int list = 0; list < kDisciplineListCount; ++list) {
    slot.Clear();
    pELCountryData->GetValue(kDisciplineLists[list].slot, slot);
    if (list == kWageRate) ZEL_ScaleSlotValues(slot, rate_factor);
    result = rows[list].Read(slot);
    if (!result) {
      m_printf("Unable to determine %s values from reloc DB", kDisciplineLists[list].field);
    }
  }

  // The old card goes before it is known whether the new location has rows.
  DeleteExistingItemSet(nUserInstance, kENDTypeCode, szSTDPath, szProjectName, nullptr, pReportFile,
                        "\nDeleted any previously existing EN D card information.\n");
  ReportText(pReportFile,
             "\nThe below values are obtained based on the Engr Loc.\n"
             "Currency values are converted from EL to PL currency\n");

  const SlotRows<kMaxDisciplineRows>& phases = rows[kPhase];
  if (IsBlankRow(phases[0])) {
    m_printf(" No EN D values present for the relocated country.");
    ReportText(pReportFile,
               "\n No EN D values present for the relocated country.  So no new cards created.");
    return 1;
  }

  ReportColumnHeading(pReportFile);
  CzuProjectConfigItemSet new_set(nUserInstance, kENDTypeCode, szSTDPath, nullptr, nullptr,
                                  szProjectName, szScenarioName, 1, nullptr);
  if (!new_set.IsValid()) return 0;
  new_set.DeleteAllEntries();
  ReportFormat(pReportFile, "\n\n ******* For Engineering Workforce # %s *******", "1");

  for (int i = 0; i < kMaxDisciplineRows && !IsBlankRow(phases[i]); ++i) {
    const ItemName name(i + 1);
    new_set.AddEntry(name.text);
    std::unique_ptr<CzuProjectConfigItem> entry(new_set.InstantiateEntry(name.text));
    if (!entry) continue;
    if (entry->IsValid()) {
      ReportFormat(pReportFile, "\n  ..........%s= %s .......... ", "EnEngineeringPhase",
                   phases[i]);
      ZEL_SetValueFromText(entry.get(), "EnEngineeringPhase", phases[i], " ");

      // Every discipline row carries the fixed numbers 71 and 67, whatever the phase.
      const char* discipline = rows[kDiscipline][i];
      ReportFormat(pReportFile, "\n %2d |%-40.40s | %21.21s | %21.21s ", 71,
                   "EnEngineeringDiscipline", "Deleted", discipline);
      ZEL_SetValueFromText(entry.get(), "EnEngineeringDiscipline", discipline, " ");

      const char* wage_rate = rows[kWageRate][i];
      ReportFormat(pReportFile, "\n %2d |%-40.40s | %21.21s | %21.21s ", 67,
                   "EnEngineeringDisciplineWageRate", "Deleted", wage_rate);
      ZEL_SetValueFromText(entry.get(), "EnEngineeringDisciplineWageRate", wage_rate,
                           szNewCurrencySymbol);

      ReportFormat(pReportFile, "\n    |%-40.40s | %21.21s | %21.21s ",
                   "CsEngineeringWorkforceNumber", "Deleted", "1");
      entry->SetValue("CsEngineeringWorkforceNumber", "1", 0);
    }
    entry->Commit();
  }
  new_set.Commit();
  return result;
}
