// Instrumentation card (GINSTR): the piping and instrument design level of the
// plant location. Not run by Process: the host calls it on a relocation object
// it has set up, whether or not the plant location moved.
#include "cards/card_relocators.h"
#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/system_constants.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

constexpr const char* kDesignLevelField = "GpPipingInstrumentDesignLevel";  // stored field
constexpr const char* kDesignLevelSlot = "GINSTRCard_GpPipingInstrumentDesignLevel";

}  // namespace

int RelocateGinstrCard(const RelocationContext& context) {
  std::unique_ptr<CzuProjectConfig> card = OpenCardRecord(context, "GINSTR", kGinstrCardType);
  if (!card) return 0;

  char newValue[kTextSize];
  TakePlantDataText(context, *card, kDesignLevelField, " 47 ", kDesignLevelSlot, newValue);

  card->Commit();
  return 1;
}
