// Schedule card (PS): the construction start date and duration belong to the
// old location's plan and are cleared, unless the user keeps the schedule.
#include "cards/design_card_values.h"
#include "host/czu_config.h"
#include "relocation/zel_object.h"
#include "report/report.h"

namespace {

constexpr int kPsTypeCode = 2265;
// Stored fields, cleared in this order.
constexpr const char* kScheduleFields[] = {"PsConstructionStartDay", "PsConstructionStartMonth",
                                           "PsConstructionStartYear", "PsTotalConstructionWeeks"};

}  // namespace

int CZelObject::Process_PSCardInfo() {
  if (!bPlantLocRelocated) return 1;

  ReportText(pReportFile, "\n\n--------PS Card information--------");
  ReportCardColumnHeadings(pReportFile);

  if (bRetainSchedule) {
    ReportText(pReportFile,
               "User Selection: Retain Project SChedule Construction Start Date and duration.");
    return 1;
  }

  CzuProjectConfig card(nUserInstance, kPsTypeCode, szSTDPath, nullptr, szProjectName, nullptr, 0,
                        nullptr);
  if (!card.IsValid()) return 0;

  for (const char* field : kScheduleFields) {
    char before[kCardTextSize];
    ReadCardText(card, field, before);
    ReportFormat(pReportFile, "\n xx |%-40.40s | %21.21s | %21.21s", field, before, " ");
    card.SetValue(field, " ", 0);
  }

  card.Commit();
  return 1;
}
