// Areas (AREA): every area of the project gets the plant location's footing
// depth, soil type, pile type and share of hand excavation, then the area rule
// set, whatever its own values were.
#include <memory>

#include "cards/card_relocators.h"
#include "cards/card_rows.h"
#include "host/czu_config.h"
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

int RelocateAreaCard(const RelocationContext& context) {
  if (!context.plant.relocated) return 1;
  FILE* report = context.report;
  const PlantValues& plant = context.plantValues;

  StartCardSection(report, "Area");

  CzuSlot handExcavation;
  if (context.plant.countryData) {
    context.plant.countryData->GetValue(kHandExcavationSlot, handExcavation);
  }

  CStrList areaNames;
  context.project->GetAreas(areaNames, 1);
  for (const std::string& name : areaNames.items()) {
    if (name.empty()) continue;
    auto area =
        std::make_unique<CzuProjectObject>(name.c_str(), kAreaTypeCode, *context.project, 0);
    if (!area->IsValid()) continue;

    ReportFormat(report, "\n\t------Area = %s------", name.c_str());

    ReplaceCardValue(*area, kFootingDepthField, kRow42, *plant.footingDepth, report);
    ReportText(report, "\n Check Units - esp in Metric case");
    ReplaceCardText(*area, kSoilTypeField, kRow46, plant.soilType, report);
    ReplaceCardText(*area, kPileTypeField, kRow46, plant.pileType, report);
    ReplaceCardValue(*area, kHandExcavationField, kRow46, handExcavation, report);

    ApplyRuleSet(context, kRuleSetPrefix, area.get());
    area->Commit();
  }
  return 1;
}
