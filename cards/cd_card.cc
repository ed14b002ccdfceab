// Contractor data (CD, record type 2302): every contractor is pointed at
// workforce 1, the only workforce the rebuilt engineering and W1 cards provide,
// and its contingencies are combined with the new location's contingency for its
// confidence level. The engineering side follows the engineering location, the
// construction side the plant location.
#include <cmath>
#include <memory>

#include "cards/card_relocators.h"
#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/missing_value.h"
#include "host/system_constants.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

// Country data slots (percent) of the confidence-level contingencies.
constexpr const char* kEngrConfLevelSlot = "CDCard_ENGR_CONTBASEDONCONFLEVEL";
constexpr const char* kMtrlConstrConfLevelSlot = "CDCard_MTRLCONSTR_CONTBASEDONCONFLEVEL";

// The location's contingency for its confidence level; 0 when missing.
double ConfidenceLevelContingency(const CzuGenericObject* country_data, const char* slot) {
  double contingency = 0;
  if (country_data && country_data->IsValid()) country_data->GetValue(slot, contingency);
  return contingency;
}

// Root of the sum of squares of the present percent and the location's one.
double CombinedContingency(double present, double location) {
  return std::sqrt(location * location + present * present);
}

struct ContingencyOutcome {
  int found;      // the entry's field held a number
  bool combined;  // the field was combined with the location's contingency
  double level;   // the location's contingency, when combined
};

// Combines the entry's contingency percent field with the location's
// contingency for its confidence level and reports the row. An exact 0 is a
// deliberate "no contingency" and stays.
ContingencyOutcome CombineContingency(CzuProjectConfigItem& entry, const char* field,
                                      const CzuGenericObject* country_data, const char* slot,
                                      FILE* report) {
  double present = 0;
  const int found = !HoldsMissingValue(entry, field) && entry.GetValue(field, present);
  if (found && present == 0) return {found, false, 0};
  const double level = ConfidenceLevelContingency(country_data, slot);
  const double combined = CombinedContingency(present, level);
  entry.SetValue(field, combined, "", 0);
  ReportNumberRow(report, " 51 ", field, present, combined);
  return {found, true, level};
}

}  // namespace

int RelocateCdCard(const RelocationContext& context) {
  const RelocationLocation& engr = context.engr;
  const RelocationLocation& plant = context.plant;
  if (!engr.relocated && !plant.relocated) return 1;
  FILE* report = context.report;

  StartCardSection(report, "CD");

  std::unique_ptr<CzuProjectConfigItemSet> contractors = OpenItemSet(context, kCdCardType, nullptr);
  if (!contractors) return 0;

  // The outcome of the last engineering or construction contingency read.
  int result = 1;
  ForEachValidEntry(*contractors, [&](const std::string& name, CzuProjectConfigItem& entry) {
    ReportFormat(report, "\n\n ******* For Contractor: %s *******", name.c_str());

    if (engr.relocated) {
      entry.SetValue("CsEngineeringWorkforceNumber", "1", 0);
      ReportText(report, "\nEWF set to 1, because Engineering location is relocated");
      const ContingencyOutcome engineering = CombineContingency(
          entry, "CsEngineeringContingencyPercent", engr.countryData, kEngrConfLevelSlot, report);
      result = engineering.found;
      if (engineering.combined) {
        ReportFormat(report, "\n(Engr Location%s = %4.2f)", kEngrConfLevelSlot, engineering.level);
      }
    }

    if (plant.relocated) {
      entry.SetValue("CsConstructionWorkforceNumber", "1", 0);
      ReportText(report, "\n\nCWF set to 1, because Plant location is relocated");

      const ContingencyOutcome material =
          CombineContingency(entry, "CsMaterialContingencyPercent", plant.countryData,
                             kMtrlConstrConfLevelSlot, report);
      result = CombineContingency(entry, "CsConstructionContingencyPercent", plant.countryData,
                                  kMtrlConstrConfLevelSlot, report)
                   .found;
      // The line shows the level the material contingency was combined with.
      ReportFormat(report, "\n(Plant Location %s = %4.2f)", kMtrlConstrConfLevelSlot,
                   material.level);
      ApplyRuleSet(context, "CDCard_PL_", &entry);
    }
  });
  contractors->Commit();
  return result;
}
