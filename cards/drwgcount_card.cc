// Drawing count (DRWG COUNT, record type 2324): the entries stay, but their
// hours per drawing belong to the old engineering location and are removed
// when the engineering location moves.
#include <memory>

#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "relocation/zel_object.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {
constexpr int kDrwgCountTypeCode = 2324;
}  // namespace

int CZelObject::Process_DRWGCOUNTCardInfo() {
  if (!bEngrLocRelocated) return 1;

  ReportText(pReportFile, "\n\n--------DRWG COUNT Card information--------");
  ReportColumnHeading(pReportFile);

  // The project path goes in the host's last argument, which the item set
  // accepts for this card and does not use.
  void* project_path = pProject ? const_cast<char*>(pProject->Path()) : nullptr;
  CzuProjectConfigItemSet drawings(nUserInstance, kDrwgCountTypeCode, szSTDPath, nullptr, nullptr,
                                   szProjectName, szScenarioName, 0, project_path);
  if (!drawings.IsValid()) return 0;

  CStrList names;
  drawings.GetEntries(names);
  for (const std::string& name : names.items()) {
    std::unique_ptr<CzuProjectConfigItem> entry(drawings.InstantiateEntry(name.c_str()));
    if (!entry || !entry->IsValid()) continue;
    ReportFormat(pReportFile, "\n\n ******* For DRWG COUNT: %s *******", name.c_str());
    // An entry without hours per drawing is committed all the same.
    entry->DeleteAttribute("EnHoursPerDrawing");
    entry->Commit();
  }
  drawings.Commit();
  return 1;
}
