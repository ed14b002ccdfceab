// Steel card (GSTEEL): steel finish type and seismic horizontal acceleration of
// the new plant location, then the steel rule set.
#include <string>

#include "cards/card_relocators.h"
#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/system_constants.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

constexpr const char* kCountryDataPrefix = "GSTEELCard_";
constexpr const char* kRuleSetPrefix = "GSTEELCard_";

// Stored fields in the order handled, with their report row tags.
struct SteelField {
  const char* name;
  const char* rowTag;
};
constexpr SteelField kFields[] = {
    {"GpSteelFinishType", " 46 "},
    {"GpSeismicHorizontalAcceleration", " 47 "},
};

}  // namespace

int RelocateGsteelCard(const RelocationContext& context) {
  if (!context.plant.relocated) return 1;

  std::unique_ptr<CzuProjectConfig> card = OpenCardRecord(context, "GSTEEL", kGsteelCardType);
  if (!card) return 0;

  for (const SteelField& field : kFields) {
    char newValue[kTextSize];
    TakePlantDataText(context, *card, field.name, field.rowTag,
                      (std::string(kCountryDataPrefix) + field.name).c_str(), newValue);
  }

  ApplyRuleSet(context, kRuleSetPrefix, card.get());

  card->Commit();
  return 1;
}
