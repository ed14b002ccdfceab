// Schedule card (PS): the construction start date and duration belong to the
// old location's plan and are cleared, unless the user keeps the schedule.
#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "relocation/zel_object.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

constexpr int kPsTypeCode = 2265;
// Stored fields, cleared in this order.
constexpr const char* kScheduleFields[] = {"PsConstructionStartDay", "PsConstructionStartMonth",
                                           "PsConstructionStartYear", "PsTotalConstructionWeeks"};

}  // namespace

int CZelObject::Process_PSCardInfo() {
  if (!bPlantLocRelocated) return 1;

  ReportText(pReportFile, "\n\n--------PS Card information--------");
  ReportColumnHeading(pReportFile);

  if (bRetainSchedule) {
    ReportText(pReportFile,
               "User Selection: Retain Project SChedule Construction Start Date and duration.");
    return 1;
  }

  CzuProjectConfig card(nUserInstance, kPsTypeCode, szSTDPath, nullptr, szProjectName, nullptr, 0,
                        nullptr);
  if (!card.IsValid()) return 0;

  for (const char* field : kScheduleFields) ReplaceCardText(card, field, " xx ", " ", pReportFile);

  card.Commit();
  return 1;
}
