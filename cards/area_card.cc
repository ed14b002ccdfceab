// Areas (AREA): every area of the project gets the plant location's footing
// depth, soil type, pile type and share of hand excavation, then the area rule
// set, whatever its own values were.
#include <memory>

#include "cards/design_card_values.h"
#include "host/czu_config.h"
#include "relocation/zel_object.h"
#include "report/report.h"

namespace {

constexpr int kAreaTypeCode = 155;
constexpr const char* kRuleSetPrefix = "AREACard_";
constexpr const char* kHandExcavationSlot = "AREACard_ArPercentOfHandExcavation";

// Stored fields of an area.
constexpr const char* kFootingDepthField = "ArFootingDepth";
constexpr const char* kSoilTypeField = "ArSoilType";
constexpr const char* kPileTypeField = "ArPileType";
constexpr const char* kHandExcavationField = "ArPercentOfHandExcavation";

constexpr const char* kRow42Format = "\n 42 |%-40.40s | %21.21s | %21.21s";
constexpr const char* kRow46Format = "\n 46 |%-40.40s | %21.21s | %21.21s";

}  // namespace

int CZelObject::Process_AREACardInfo() {
  if (!bPlantLocRelocated) return 1;

  ReportText(pReportFile, "\n\n--------Area Card information--------");
  ReportCardColumnHeadings(pReportFile);

  CzuSlot handExcavation;
  if (pPLCountryData) pPLCountryData->GetValue(kHandExcavationSlot, handExcavation);
  char depthText[kCardTextSize] = "";
  char handExcavationText[kCardTextSize] = "";
  ReadSlotText(slotPLFootingDepth, depthText);
  ReadSlotText(handExcavation, handExcavationText);

  CStrList areaNames;
  if (pProject) pProject->GetAreas(areaNames, 1);
  for (const std::string& name : areaNames.items()) {
    if (name.empty()) continue;
    auto area = std::make_unique<CzuProjectObject>(name.c_str(), kAreaTypeCode, *pProject, 0);
    if (!area->IsValid()) continue;

    char before[kCardTextSize];
    ReportFormat(pReportFile, "\n\t------Area = %s------", name.c_str());

    ReadCardText(*area, kFootingDepthField, before);
    ReportFormat(pReportFile, kRow42Format, kFootingDepthField, before, depthText);
    area->SetValue(kFootingDepthField, slotPLFootingDepth, 0);
    ReportText(pReportFile, "\n Check Units - esp in Metric case");

    ReadCardText(*area, kSoilTypeField, before);
    ReportFormat(pReportFile, kRow46Format, kSoilTypeField, before, szPLSoilType);
    area->SetValue(kSoilTypeField, szPLSoilType, 0);

    ReadCardText(*area, kPileTypeField, before);
    ReportFormat(pReportFile, kRow46Format, kPileTypeField, before, szPLPileType);
    area->SetValue(kPileTypeField, szPLPileType, 0);

    ReadCardText(*area, kHandExcavationField, before);
    ReportFormat(pReportFile, kRow46Format, kHandExcavationField, before, handExcavationText);
    area->SetValue(kHandExcavationField, handExcavation, 0);

    Process_RelocSetToRules(kRuleSetPrefix, area.get());
    area->Commit();
  }
  return 1;
}
