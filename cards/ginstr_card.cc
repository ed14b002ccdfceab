// Instrumentation card (GINSTR): the piping and instrument design level of the
// plant location. Not run by Process: the host calls it on a relocation object
// it has set up, whether or not the plant location moved.
#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "relocation/zel_object.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

constexpr int kGinstrTypeCode = 2215;
constexpr const char* kDesignLevelField = "GpPipingInstrumentDesignLevel";  // stored field
constexpr const char* kDesignLevelSlot = "GINSTRCard_GpPipingInstrumentDesignLevel";

}  // namespace

int CZelObject::Process_GINSTRCardInfo() {
  ReportText(pReportFile, "\n\n--------GINSTR Card information--------");
  ReportColumnHeading(pReportFile);

  CzuProjectConfig card(nUserInstance, kGinstrTypeCode, szSTDPath, nullptr, szProjectName, nullptr,
                        0, nullptr);
  if (!card.IsValid()) return 0;

  char newValue[kCardTextSize];
  TakeCountryDataText(card, kDesignLevelField, " 47 ", lstPLSlotNames, lstPLSlotValues,
                      kDesignLevelSlot, pReportFile, newValue);

  card.Commit();
  return 1;
}
