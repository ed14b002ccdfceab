// Engineering discipline (EN D, record type 2311): when the engineering
// location moves, the project's discipline rows are replaced by the new
// engineering location's rows for engineering workforce 1. The relocation
// database holds the discipline wage rates in the engineering location's
// currency; they are stored in the plant location's currency.
#include <iterator>

#include "cards/card_relocators.h"
#include "cards/engineering_card.h"
#include "host/system_constants.h"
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
    kEndCardType, "EN D", "END", 77, kDisciplineLists, kWageRate,
};

}  // namespace

int RelocateEndCard(const RelocationContext& context) {
  if (!context.engr.relocated) return 1;

  // Engineering-currency rates become plant-currency rates, levelled by the
  // engineering location's leveler.
  const RelocationFactors& factors = context.factors;
  const double rate_factor =
      factors.ConvRatePLCUperELCU / LevelerDivisor(factors.engrCurrencyLeveler);

  return RebuildEngineeringCard(
      kENDCard, context, rate_factor,
      [&context](CzuProjectConfigItem& entry, const std::vector<SlotRows>& rows, int i) {
        // Every discipline row carries the fixed numbers 71 and 67, whatever the phase.
        const char* discipline = rows[kDiscipline][i];
        ReportEngineeringRow(context.report, 71, kDisciplineLists[kDiscipline].field, discipline);
        ZEL_SetValueFromText(&entry, kDisciplineLists[kDiscipline].field, discipline, " ");

        const char* wage_rate = rows[kWageRate][i];
        ReportEngineeringRow(context.report, 67, kDisciplineLists[kWageRate].field, wage_rate);
        ZEL_SetValueFromText(&entry, kDisciplineLists[kWageRate].field, wage_rate,
                             context.basis.newCurrencySymbol);
      });
}
