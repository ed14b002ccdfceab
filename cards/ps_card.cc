// Schedule card (PS): the construction start date and duration belong to the
// old location's plan and are cleared, unless the user keeps the schedule.
#include "cards/card_relocators.h"
#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/system_constants.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

// Stored fields, cleared in this order.
constexpr const char* kScheduleFields[] = {"PsConstructionStartDay", "PsConstructionStartMonth",
                                           "PsConstructionStartYear", "PsTotalConstructionWeeks"};

}  // namespace

int RelocatePsCard(const RelocationContext& context) {
  if (!context.plant.relocated) return 1;

  StartCardSection(context.report, "PS");
  if (context.retainSchedule) {
    ReportText(context.report,
               "User Selection: Retain Project SChedule Construction Start Date and duration.");
    return 1;
  }

  std::unique_ptr<CzuProjectConfig> card = OpenProjectRecord(context, kPsCardType);
  if (!card) return 0;

  for (const char* field : kScheduleFields) {
    ReplaceCardText(*card, field, " xx ", " ", context.report);
  }

  card->Commit();
  return 1;
}
