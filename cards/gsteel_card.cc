// Steel card (GSTEEL): steel finish type and seismic horizontal acceleration of
// the new plant location, then the steel rule set.
#include <string>

#include "cards/design_card_values.h"
#include "host/czu_config.h"
#include "relocation/zel_object.h"
#include "relocdb/value_transfer.h"
#include "report/report.h"

namespace {

constexpr int kGsteelTypeCode = 2254;
constexpr const char* kCountryDataPrefix = "GSTEELCard_";
constexpr const char* kRuleSetPrefix = "GSTEELCard_";

// Stored fields in the order handled, with their report rows.
struct SteelField {
  const char* name;
  const char* rowFormat;
};
constexpr SteelField kFields[] = {
    {"GpSteelFinishType", "\n 46 |%-40.40s | %21.21s | %21.21s"},
    {"GpSeismicHorizontalAcceleration", "\n 47 |%-40.40s | %21.21s | %21.21s"},
};

}  // namespace

int CZelObject::Process_GSTEELCardInfo() {
  if (!bPlantLocRelocated) return 1;

  ReportText(pReportFile, "\n\n--------GSTEEL Card information--------");
  ReportCardColumnHeadings(pReportFile);

  CzuProjectConfig card(nUserInstance, kGsteelTypeCode, szSTDPath, nullptr, szProjectName, nullptr,
                        0, nullptr);
  if (!card.IsValid()) return 0;

  for (const SteelField& field : kFields) {
    char newValue[kCardTextSize];
    char before[kCardTextSize];
    ReadCountryDataText(lstPLSlotNames, lstPLSlotValues,
                        (std::string(kCountryDataPrefix) + field.name).c_str(), newValue);
    ReadCardText(card, field.name, before);
    ReportFormat(pReportFile, field.rowFormat, field.name, before, newValue);
    ZEL_SetValueFromText(&card, field.name, newValue, " ");
  }

  Process_RelocSetToRules(kRuleSetPrefix, &card);

  card.Commit();
  return 1;
}
