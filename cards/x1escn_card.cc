// Escalation card (X1ESCN): construction and engineering escalation indices of
// the new locations, each from its own rule set unless the user retains it.
// Runs whichever location moved: escalation follows both.
#include "cards/card_relocators.h"
#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/system_constants.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {}  // namespace

int RelocateX1escnCard(const RelocationContext& context) {
  StartCardSection(context.report, "ESCN");
  if (context.retainConstrEscalation && context.retainEngrEscalation) {
    ReportText(context.report,
               "\nRetaining Initial Project's Escalation Indices(both constr and engr.) based on "
               "user selection");
    return 1;
  }

  std::unique_ptr<CzuProjectConfig> card = OpenProjectRecord(context, kX1escnCardType);
  if (!card) return 0;

  // Construction first: a field both rule sets set ends with the engineering value.
  if (!context.retainConstrEscalation) ApplyRuleSet(context, "X1ESCNCard_Constr_", card.get());
  if (!context.retainEngrEscalation) ApplyRuleSet(context, "X1ESCNCard_Engr_", card.get());

  card->Commit();
  return 1;
}
