// Contractor data (CD, record type 2302): every contractor is pointed at
// workforce 1, the only workforce the rebuilt engineering and W1 cards provide,
// and its contingencies are combined with the new location's contingency for its
// confidence level. The engineering side follows the engineering location, the
// construction side the plant location.
#include <cmath>
#include <memory>

#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/missing_value.h"
#include "relocation/zel_object.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

constexpr int kCDTypeCode = 2302;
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
  ReportFormat(report, "\n 51 |%-40.40s | %21.3f | %21.3f", field, present, combined);
  return {found, true, level};
}

}  // namespace

int CZelObject::Process_CDCardInfo() {
  if (!bEngrLocRelocated && !bPlantLocRelocated) return 1;

  ReportText(pReportFile, "\n\n--------CD Card information--------");
  ReportColumnHeading(pReportFile);

  CzuProjectConfigItemSet contractors(nUserInstance, kCDTypeCode, szSTDPath, nullptr, nullptr,
                                      szProjectName, nullptr, 0, nullptr);
  if (!contractors.IsValid()) return 0;

  // The outcome of the last engineering or construction contingency read.
  int result = 1;
  CStrList names;
  contractors.GetEntries(names);
  for (const std::string& name : names.items()) {
    std::unique_ptr<CzuProjectConfigItem> entry(contractors.InstantiateEntry(name.c_str()));
    if (!entry || !entry->IsValid()) continue;

    ReportFormat(pReportFile, "\n\n ******* For Contractor: %s *******", name.c_str());

    if (bEngrLocRelocated) {
      entry->SetValue("CsEngineeringWorkforceNumber", "1", 0);
      ReportText(pReportFile, "\nEWF set to 1, because Engineering location is relocated");
      const ContingencyOutcome engineering =
          CombineContingency(*entry, "CsEngineeringContingencyPercent", pELCountryData,
                             kEngrConfLevelSlot, pReportFile);
      result = engineering.found;
      if (engineering.combined) {
        ReportFormat(pReportFile, "\n(Engr Location%s = %4.2f)", kEngrConfLevelSlot,
                     engineering.level);
      }
    }

    if (bPlantLocRelocated) {
      entry->SetValue("CsConstructionWorkforceNumber", "1", 0);
      ReportText(pReportFile, "\n\nCWF set to 1, because Plant location is relocated");

      const ContingencyOutcome material =
          CombineContingency(*entry, "CsMaterialContingencyPercent", pPLCountryData,
                             kMtrlConstrConfLevelSlot, pReportFile);
      result = CombineContingency(*entry, "CsConstructionContingencyPercent", pPLCountryData,
                                  kMtrlConstrConfLevelSlot, pReportFile)
                   .found;
      // The line shows the level the material contingency was combined with.
      ReportFormat(pReportFile, "\n(Plant Location %s = %4.2f)", kMtrlConstrConfLevelSlot,
                   material.level);
      Process_RelocSetToRules("CDCard_PL_", entry.get());
    }

    entry->Commit();
  }
  contractors.Commit();
  return result;
}
