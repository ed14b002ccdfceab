// Contractor data (CD, record type 2302): every contractor is pointed at
// workforce 1, the only workforce the rebuilt engineering and W1 cards provide,
// and its contingencies are combined with the new location's contingency for its
// confidence level. The engineering side follows the engineering location, the
// construction side the plant location.
#include <cmath>
#include <memory>

#include "cards/cost_card_rows.h"
#include "host/czu_config.h"
#include "relocation/zel_object.h"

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
      double present = 0;
      result = entry->GetValue("CsEngineeringContingencyPercent", present);
      // An exact 0 is a deliberate "no contingency" and stays.
      if (!(result && present == 0)) {
        const double level = ConfidenceLevelContingency(pELCountryData, kEngrConfLevelSlot);
        const double combined = CombinedContingency(present, level);
        entry->SetValue("CsEngineeringContingencyPercent", combined, "", 0);
        ReportFormat(pReportFile, "\n 51 |%-40.40s | %21.3f | %21.3f",
                     "CsEngineeringContingencyPercent", present, combined);
        ReportFormat(pReportFile, "\n(Engr Location%s = %4.2f)", kEngrConfLevelSlot, level);
      }
    }

    if (bPlantLocRelocated) {
      entry->SetValue("CsConstructionWorkforceNumber", "1", 0);
      ReportText(pReportFile, "\n\nCWF set to 1, because Plant location is relocated");

      double material = 0;
      double material_level = 0;
      const int material_found = entry->GetValue("CsMaterialContingencyPercent", material);
      if (!(material_found && material == 0)) {
        material_level = ConfidenceLevelContingency(pPLCountryData, kMtrlConstrConfLevelSlot);
        const double combined = CombinedContingency(material, material_level);
        entry->SetValue("CsMaterialContingencyPercent", combined, "", 0);
        ReportFormat(pReportFile, "\n 51 |%-40.40s | %21.3f | %21.3f",
                     "CsMaterialContingencyPercent", material, combined);
      }

      double construction = 0;
      result = entry->GetValue("CsConstructionContingencyPercent", construction);
      if (!(result && construction == 0)) {
        const double level = ConfidenceLevelContingency(pPLCountryData, kMtrlConstrConfLevelSlot);
        const double combined = CombinedContingency(construction, level);
        entry->SetValue("CsConstructionContingencyPercent", combined, "", 0);
        ReportFormat(pReportFile, "\n 51 |%-40.40s | %21.3f | %21.3f",
                     "CsConstructionContingencyPercent", construction, combined);
      }

      ReportFormat(pReportFile, "\n(Plant Location %s = %4.2f)", kMtrlConstrConfLevelSlot,
                   material_level);
      Process_RelocSetToRules("CDCard_PL_", entry.get());
    }

    entry->Commit();
  }
  contractors.Commit();
  return result;
}
