// Civil card (GCIVIL): footing depth, concrete and reinforcing-bar costs, the
// Japan location index, wind velocity, soil and pile types and hand excavation
// of the new plant location, then the civil rule set.
//
// The card keeps a single concrete cost after relocation: type B, in the plant
// location's currency per cubic metre (or cubic yard); the type A, C and D costs
// were priced for the old location and are removed.
#include <string>

#include "cards/card_relocators.h"
#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/missing_value.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "relocdb/country_data_values.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

// The civil card takes its own rule set, "###___RelocSet_GCIVILCard_ToRules".
// The area rule set holds area fields and is applied to the areas themselves.
constexpr const char* kCivilRuleSetPrefix = "GCIVILCard_";

// Stored fields of the civil card.
constexpr const char* kFootingDepthField = "GpFootingDepth";
constexpr const char* kConcreteCostField = "GpTypeBConcreteCost";
constexpr const char* kRemovedConcreteCostFields[] = {"GpTypeAConcreteCost", "GpTypeCConcreteCost",
                                                      "GpTypeDConcreteCost"};
constexpr const char* kRebarCostField = "GpRebarCost";
constexpr const char* kJapanIndexField = "GpJapanLocationIndex";
constexpr const char* kWindVelocityField = "GpWindVelocity";
constexpr const char* kSoilTypeField = "GpSoilType";
constexpr const char* kPileTypeField = "GpPileType";
constexpr const char* kHandExcavationField = "GpPercentOfHandExcavation";

constexpr const char* kHandExcavationSlot = "AREACard_ArPercentOfHandExcavation";

// A cost of the relocation data: its slot name pieces, its units per physical
// unit (metric, other), the card field and its report row's tag.
struct LocationCost {
  const char* slotCard;
  const char* field;
  const char* metricUnits;
  const char* otherUnits;
  const char* rowTag;
};
constexpr LocationCost kConcreteCost = {"GCIVILCard_", kConcreteCostField, "/M3", "/CY", "6768"};
// The bar row has no blank before its second separator (ReportTightTextRow).
constexpr LocationCost kRebarCost = {"GSTEELCard_", kRebarCostField, "/KG", "/LB", "71.12"};

// Report row tags by item number; footing depth and hand excavation share " 42 ".
constexpr const char* kRow42 = " 42 ";
constexpr const char* kWindRow = "7071";
constexpr const char* kSoilRow = " 64 ";
constexpr const char* kPileRow = " 69 ";

}  // namespace

int RelocateGcivilCard(const RelocationContext& context) {
  if (!context.plant.relocated) return 1;
  FILE* report = context.report;
  const CzuGenericObject* plantData = context.plant.countryData;
  const char* unitsOfMeasure = context.basis.unitsOfMeasure;

  std::unique_ptr<CzuProjectConfig> record = OpenCardRecord(context, "GCIVIL", kGcivilCardType);
  if (!record) return 0;
  CzuProjectConfig& card = *record;

  char before[kTextSize];
  char after[kTextSize];

  // Footing depth: stored in the units of the relocation data, as it is.
  ReplaceCardValue(card, kFootingDepthField, kRow42, *context.plantValues.footingDepth, report);
  ReportText(report, "\n Check Units - esp in Metric case");

  // Costs are levelled and priced in the new currency.
  const double leveler = LevelerDivisor(context.factors.plantCurrencyLeveler);
  const bool metric = EqualsNoCase(unitsOfMeasure, "METRIC");
  CzuSlot work;
  for (const LocationCost* cost : {&kConcreteCost, &kRebarCost}) {
    const std::string slotName =
        std::string(cost->slotCard) + cost->field + "_" + unitsOfMeasure + "val";
    double amount = 0;
    if (plantData) plantData->GetValue(slotName.c_str(), amount);
    const std::string units = std::string(context.basis.newCurrencySymbol) +
                              (metric ? cost->metricUnits : cost->otherUnits);
    work.Clear();
    work.SetValue(amount / leveler, units.c_str());

    ReadFieldText(card, cost->field, before);
    ReadSlotText(work, after);
    if (cost == &kRebarCost) {
      ReportTightTextRow(report, cost->rowTag, cost->field, before, after);
    } else {
      ReportTextRow(report, cost->rowTag, cost->field, before, after);
    }
    card.DeleteAttribute(cost->field);
    card.SetValueWithConversion(cost->field, work);
    if (cost == &kConcreteCost) {
      for (const char* removed : kRemovedConcreteCostFields) card.DeleteAttribute(removed);
    }
  }

  // The Japan location index only means something for a plant in Japan.
  char countryName[kTextSize];
  ReadCountryDataText(*context.plantSlotNames, *context.plantSlotValues, "CountryName",
                      countryName);
  if (!EqualsNoCase(countryName, "Japan")) {
    ReadFieldText(card, kJapanIndexField, before);
    // The index is blanked.
    ReportBlankedRow(report, kJapanIndexField, before);
    card.SetValue(kJapanIndexField, " ", 0);
  }

  // Wind velocity, converted into the card's units.
  work.Clear();
  if (plantData) {
    plantData->GetValue(
        (std::string("GCIVILCard_") + kWindVelocityField + "_" + unitsOfMeasure).c_str(), work);
  }
  ReadFieldText(card, kWindVelocityField, before);
  ReadSlotText(work, after);
  ReportTextRow(report, kWindRow, kWindVelocityField, before, after);
  card.SetValueWithConversion(kWindVelocityField, work);

  ReplaceCardText(card, kSoilTypeField, kSoilRow, context.plantValues.soilType, report);
  ReplaceCardText(card, kPileTypeField, kPileRow, context.plantValues.pileType, report);

  CzuSlot handExcavation;
  if (plantData) plantData->GetValue(kHandExcavationSlot, handExcavation);
  ReplaceCardValue(card, kHandExcavationField, kRow42, handExcavation, report);

  ApplyRuleSet(context, kCivilRuleSetPrefix, &card);

  card.Commit();
  return 1;
}
