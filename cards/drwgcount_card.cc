// Drawing count (DRWG COUNT, record type 2324): the entries stay, but their
// hours per drawing belong to the old engineering location and are removed
// when the engineering location moves.
#include <memory>

#include "cards/card_relocators.h"
#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/system_constants.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {}  // namespace

int RelocateDrwgCountCard(const RelocationContext& context) {
  if (!context.engr.relocated) return 1;
  FILE* report = context.report;

  StartCardSection(report, "DRWG COUNT");

  // The project path goes in the host's last argument, which the item set
  // accepts for this card and does not use.
  void* project_path = const_cast<char*>(context.project->Path());
  std::unique_ptr<CzuProjectConfigItemSet> drawings =
      OpenItemSet(context, kDrwgCountCardType, context.scenarioName, project_path);
  if (!drawings) return 0;

  ForEachValidEntry(*drawings, [&](const std::string& name, CzuProjectConfigItem& entry) {
    ReportFormat(report, "\n\n ******* For DRWG COUNT: %s *******", name.c_str());
    // An entry without hours per drawing is committed all the same.
    entry.DeleteAttribute("EnHoursPerDrawing");
  });
  drawings->Commit();
  return 1;
}
