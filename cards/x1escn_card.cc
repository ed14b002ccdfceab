// Escalation card (X1ESCN): construction and engineering escalation indices of
// the new locations, each from its own rule set unless the user retains it.
// Runs whichever location moved: escalation follows both.
#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "relocation/zel_object.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

constexpr int kX1escnTypeCode = 2278;

}  // namespace

int CZelObject::Process_X1ESCNCardInfo() {
  ReportText(pReportFile, "\n\n--------ESCN Card information--------");
  ReportColumnHeading(pReportFile);

  if (bRetainConstrEscalation && bRetainEngrEscalation) {
    ReportText(pReportFile,
               "\nRetaining Initial Project's Escalation Indices(both constr and engr.) based on "
               "user selection");
    return 1;
  }

  CzuProjectConfig card(nUserInstance, kX1escnTypeCode, szSTDPath, nullptr, szProjectName, nullptr,
                        0, nullptr);
  if (!card.IsValid()) return 0;

  // Construction first: a field both rule sets set ends with the engineering value.
  if (!bRetainConstrEscalation) Process_RelocSetToRules("X1ESCNCard_Constr_", &card);
  if (!bRetainEngrEscalation) Process_RelocSetToRules("X1ESCNCard_Engr_", &card);

  card.Commit();
  return 1;
}
