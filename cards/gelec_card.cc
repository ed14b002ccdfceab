// Electrical card (GELEC): power supply frequency of the new plant location,
// the voltages that go with it (frequency rule sets), wire sizes in the new
// wire-size units, and the copper cost in the new currency.
#include <cstring>

#include "cards/card_relocators.h"
#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/missing_value.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "host/units.h"
#include "relocdb/value_transfer.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

constexpr const char* kRowTag = " 47 ";

// Stored fields.
constexpr const char* kFrequencyField = "GpPowerSupplyFrequency";
constexpr const char* kPrimaryLowVoltageField = "GpPrimaryLowVoltage";
constexpr const char* kCopperCostField = "GpCopperCost";

// Wire-size fields in the order handled (the control field's letter case is
// the store's own).
constexpr const char* kWireSizeFields[] = {"GpHVMinimumwiresize",       "GpHVMaximumwiresize",
                                           "GpMVMinimumwiresize",       "GpMVMaximumwiresize",
                                           "GpLVMinimumwiresize",       "GpLVMaximumwiresize",
                                           "GpLightingMinimumwiresize", "GpControlminimumwireSize"};

// Voltages by supply frequency: a rule set, then values no rule set may override.
struct FrequencyVoltages {
  const char* frequency;
  const char* ruleSetPrefix;
  const char* primaryLowVoltage;  // nullptr: left to the rule set
};
constexpr FrequencyVoltages kFrequencyVoltages[] = {
    {"50", "GELECCard_VOLT_FREQ50_", ".415"},
    {"60", "GELECCard_VOLT_FREQ60_", nullptr},
};

// Copper cost default: 2.92 per pound in the country base's currency, divided
// by the base's own price level.
constexpr double kCopperCostPerPound = 2.92;
constexpr double kPoundsPerKilogram = 2.2;
struct CopperCostDivisor {
  const char* countryBase;
  double divisor;
};
constexpr CopperCostDivisor kCopperCostDivisors[] = {
    {"UK", 2.2}, {"EU", 6.67}, {"ME", 0.2667}, {"JP", 6.67}};

double CopperCostDivisorFor(const char* countryBase) {
  for (const CopperCostDivisor& row : kCopperCostDivisors) {
    if (EqualsNoCase(countryBase, row.countryBase)) return row.divisor;
  }
  return 1;
}

const FrequencyVoltages* VoltagesFor(const char* frequency) {
  for (const FrequencyVoltages& row : kFrequencyVoltages) {
    if (EqualsNoCase(frequency, row.frequency)) return &row;
  }
  return nullptr;
}

}  // namespace

int RelocateGelecCard(const RelocationContext& context, const WireSizeUnits& wireSize) {
  if (!context.plant.relocated) return 1;
  FILE* report = context.report;
  const char* plantFrequency = context.plantValues.plantFrequency;
  const char* unitsOfMeasure = context.basis.unitsOfMeasure;
  const double convRatePLCUperILCU = context.factors.ConvRatePLCUperILCU;

  std::unique_ptr<CzuProjectConfig> record = OpenCardRecord(context, "GELEC", kGelecCardType);
  if (!record) return 0;
  CzuProjectConfig& card = *record;

  ReportTextRow(report, kRowTag, kFrequencyField, context.plantValues.projectFrequency,
                plantFrequency);
  ZEL_SetValueFromText(&card, kFrequencyField, plantFrequency, " ");

  if (const FrequencyVoltages* voltages = VoltagesFor(plantFrequency)) {
    ApplyRuleSet(context, voltages->ruleSetPrefix, &card);
    if (voltages->primaryLowVoltage) {
      card.SetValue(kPrimaryLowVoltageField, voltages->primaryLowVoltage, 0);
    }
  } else {
    m_printf("Unable to identify voltages for the relocated power supply frequency");
  }

  // Sizes change system exactly when the units card changed units. A missing
  // value is no size.
  for (const char* field : kWireSizeFields) {
    char size[kTextSize];
    if (!card.GetValue(field, size) || IsMissingValue(size) || !wireSize.convert) continue;
    const bool toMetric = std::strcmp(wireSize.units, "M") == 0;
    char converted[kTextSize] = "";
    units_factor_ver2_lookup_WireSizes(toMetric ? "AWG" : "MM2WG", toMetric ? "MM2WG" : "AWG", size,
                                       converted, sizeof converted);
    card.SetValue(field, converted, 0);
  }

  char before[kTextSize];
  ReadFieldText(card, kCopperCostField, before);
  double cost = 0;
  if (std::strcmp(before, " ") != 0) {
    double present = 0;
    card.GetValue(kCopperCostField, present);
    cost = present != 0 ? present * convRatePLCUperILCU : 0;
  } else {
    const double perUnit = EqualsNoCase(unitsOfMeasure, "METRIC") ? kPoundsPerKilogram : 1;
    cost = perUnit / CopperCostDivisorFor(context.basis.countryBase) * kCopperCostPerPound *
           convRatePLCUperILCU;
  }
  card.SetValue(kCopperCostField, cost, "", 0);

  char units[kTextSize];
  FormatText(units, sizeof units, "%s%s", context.basis.newCurrencySymbol,
             EqualsNoCase(unitsOfMeasure, "METRIC") ? "/KG" : "/LB");
  char after[kTextSize];
  FormatText(after, sizeof after, "%f %s", cost, units);
  ReportTextRow(report, kRowTag, kCopperCostField, before, after);

  card.Commit();
  return 1;
}
