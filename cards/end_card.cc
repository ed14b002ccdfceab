// Engineering discipline (EN D, record type 2311): when the engineering
// location moves, the project's discipline rows are replaced by the new
// engineering location's rows for engineering workforce 1. The relocation
// database holds the discipline wage rates in the engineering location's
// currency; they are stored in the plant location's currency.
#include <iterator>

#include "cards/engineering_card.h"
#include "relocation/zel_object.h"
#include "relocdb/value_transfer.h"

namespace {

// Engineering-location list slots, in reading order, and the field each fills.
constexpr CardList kDisciplineLists[] = {
    {"EN DCard_EnEngineeringPhase", "EnEngineeringPhase"},
    {"EN DCard_EnEngineeringDiscipline", "EnEngineeringDiscipline"},
    {"EN DCard_EnEngineeringDisciplineWageRate", "EnEngineeringDisciplineWageRate"},
};
enum DisciplineListIndex { kPhase, kDiscipline, kWageRate, kDisciplineListCount };
static_assert(std::size(kDisciplineLists) == kDisciplineListCount);

constexpr EngineeringCard kENDCard = {
    2311, "EN D", "\n\n--------END Card information--------", 77, kDisciplineLists, kWageRate,
};

}  // namespace

int CZelObject::Process_ENDCardInfo() {
  if (!bEngrLocRelocated) return 1;

  // Engineering-currency rates become plant-currency rates, levelled by the
  // engineering location's leveler.
  const double rate_factor = ConvRatePLCUperELCU / LevelerDivisor(dELCurrencyLeveler);
  const EngineeringTarget target = {nUserInstance,  szSTDPath,      szProjectName, szScenarioName,
                                    szEngrLocation, pELCountryData, pReportFile,   rate_factor};

  return RebuildEngineeringCard(
      kENDCard, target,
      [this](CzuProjectConfigItem& entry, const std::vector<SlotRows>& rows, int i) {
        // Every discipline row carries the fixed numbers 71 and 67, whatever the phase.
        const char* discipline = rows[kDiscipline][i];
        ReportEngineeringRow(pReportFile, 71, kDisciplineLists[kDiscipline].field, discipline);
        ZEL_SetValueFromText(&entry, kDisciplineLists[kDiscipline].field, discipline, " ");

        const char* wage_rate = rows[kWageRate][i];
        ReportEngineeringRow(pReportFile, 67, kDisciplineLists[kWageRate].field, wage_rate);
        ZEL_SetValueFromText(&entry, kDisciplineLists[kWageRate].field, wage_rate,
                             szNewCurrencySymbol);
      });
}
