// Workforce references of the craft wage-rate entries (record type 2309): every
// entry is pointed at workforce 1, the only workforce left on the rebuilt W1
// card. Not part of the relocation sequence.
#include <memory>

#include "cards/card_relocators.h"
#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "report/report.h"

namespace {}  // namespace

int RelocateW3Card(const RelocationContext& context) {
  if (!context.plant.relocated) return 1;

  CzuProjectConfigItemSet crafts(context.userInstance, kW2CardType, context.stdPath, nullptr,
                                 nullptr, context.projectName, nullptr, 0, nullptr);
  if (!crafts.Exists() || !crafts.IsValid()) return 1;

  ReportText(context.report, "\nSetting all W3 CWF reference to 1.\n");
  CStrList names;
  crafts.GetEntries(names);
  for (const std::string& name : names.items()) {
    m_printf("Entry Name = %s", name.c_str());
    std::unique_ptr<CzuProjectConfigItem> entry(crafts.InstantiateEntry(name.c_str()));
    if (!entry || !entry->IsValid()) continue;
    entry->SetValue("CwWorkforceNumber", "1", 0);
    entry->Commit();
  }
  crafts.Commit();
  return 1;
}
