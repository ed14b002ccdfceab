// Areas (AREA): every area of the project gets the plant location's footing
// depth, soil type, pile type and share of hand excavation, then the area rule
// set, whatever its own values were.
#include <memory>

#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "relocation/zel_object.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

constexpr int kAreaTypeCode = 155;
constexpr const char* kRuleSetPrefix = "AREACard_";
constexpr const char* kHandExcavationSlot = "AREACard_ArPercentOfHandExcavation";

// Stored fields of an area.
constexpr const char* kFootingDepthField = "ArFootingDepth";
constexpr const char* kSoilTypeField = "ArSoilType";
constexpr const char* kPileTypeField = "ArPileType";
constexpr const char* kHandExcavationField = "ArPercentOfHandExcavation";

constexpr const char* kRow42 = " 42 ";
constexpr const char* kRow46 = " 46 ";

}  // namespace

int CZelObject::Process_AREACardInfo() {
  if (!bPlantLocRelocated) return 1;

  ReportText(pReportFile, "\n\n--------Area Card information--------");
  ReportColumnHeading(pReportFile);

  CzuSlot handExcavation;
  if (pPLCountryData) pPLCountryData->GetValue(kHandExcavationSlot, handExcavation);

  CStrList areaNames;
  if (pProject) pProject->GetAreas(areaNames, 1);
  for (const std::string& name : areaNames.items()) {
    if (name.empty()) continue;
    auto area = std::make_unique<CzuProjectObject>(name.c_str(), kAreaTypeCode, *pProject, 0);
    if (!area->IsValid()) continue;

    ReportFormat(pReportFile, "\n\t------Area = %s------", name.c_str());

    ReplaceCardValue(*area, kFootingDepthField, kRow42, slotPLFootingDepth, pReportFile);
    ReportText(pReportFile, "\n Check Units - esp in Metric case");
    ReplaceCardText(*area, kSoilTypeField, kRow46, szPLSoilType, pReportFile);
    ReplaceCardText(*area, kPileTypeField, kRow46, szPLPileType, pReportFile);
    ReplaceCardValue(*area, kHandExcavationField, kRow46, handExcavation, pReportFile);

    Process_RelocSetToRules(kRuleSetPrefix, area.get());
    area->Commit();
  }
  return 1;
}
