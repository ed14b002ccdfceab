// Steel card (GSTEEL): steel finish type and seismic horizontal acceleration of
// the new plant location, then the steel rule set.
#include <string>

#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "relocation/zel_object.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

constexpr int kGsteelTypeCode = 2254;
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

int CZelObject::Process_GSTEELCardInfo() {
  if (!bPlantLocRelocated) return 1;

  ReportText(pReportFile, "\n\n--------GSTEEL Card information--------");
  ReportColumnHeading(pReportFile);

  CzuProjectConfig card(nUserInstance, kGsteelTypeCode, szSTDPath, nullptr, szProjectName, nullptr,
                        0, nullptr);
  if (!card.IsValid()) return 0;

  for (const SteelField& field : kFields) {
    char newValue[kCardTextSize];
    TakeCountryDataText(card, field.name, field.rowTag, lstPLSlotNames, lstPLSlotValues,
                        (std::string(kCountryDataPrefix) + field.name).c_str(), pReportFile,
                        newValue);
  }

  Process_RelocSetToRules(kRuleSetPrefix, &card);

  card.Commit();
  return 1;
}
