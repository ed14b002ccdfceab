// Power distribution (PD): the primary voltages of the project's lines, main
// substations and unit substations become the standard voltages of the new
// power supply frequency, when the frequency changes.
//
// Every voltage is taken to kilovolts before the standard voltage is looked up,
// and the standard voltage is stored in kilovolts, so all three sections agree
// whatever units a field holds. A voltage without units is taken as kilovolts.
#include <memory>
#include <string>

#include "cards/card_relocators.h"
#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/missing_value.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "host/units.h"
#include "relocdb/relocdb.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

constexpr const char* kKilovolts = "KV";

struct PdSection {
  int typeCode;
  const char* heading;  // between the wide heading's dashes
  // The label of the line before an entry's rows (ReportEntryLine).
  const char* entryLabel;
  const char* voltageField;  // stored field
  // A standard voltage of 0: lines store 0 kV, substations drop the field.
  bool deleteZeroVoltage;
};
constexpr PdSection kSections[] = {
    {kPdLineSetType, "PD LINE information", "PD LINE", "PdTransmissionPrimaryVoltage", false},
    // The main substations' label has always had a blank before its colon.
    {kPdMainSetType, "PD MAIN information", "PD MAIN ", "PdMainSubstationPrimaryVoltage", true},
    {kPdUnitSetType, "PD UNIT information", "PD UNIT", "PdUnitSubstationPrimaryVoltage", true},
};

// Standard voltages are known only for these two supply systems.
bool IsKnownFrequency(const char* frequency) {
  return EqualsNoCase(frequency, "50") || EqualsNoCase(frequency, "60");
}

// The supply system the project's voltages are translated from. A project
// whose own frequency is not known holds the voltages of the system other
// than the plant location's (the frequencies differ): a voltage of the plant
// location's own system then matches no standard of the other one and stays.
// plantFrequency is "50" or "60".
const char* TranslatedFrom(const char* projectFrequency, const char* plantFrequency) {
  if (IsKnownFrequency(projectFrequency)) return projectFrequency;
  return EqualsNoCase(plantFrequency, "50") ? "60" : "50";
}

}  // namespace

int RelocatePdCard(const RelocationContext& context) {
  if (!context.plant.relocated) return 1;
  FILE* report = context.report;
  const char* plantFrequency = context.plantValues.plantFrequency;
  const char* projectFrequency = context.plantValues.projectFrequency;

  StartCardSection(report, "PD");

  if (EqualsNoCase(plantFrequency, projectFrequency)) {
    ReportText(report,
               "Elec Freq before and after relocation are the same.\n Voltages not changed");
    return 1;
  }
  // Translating towards a supply system without standard voltages would be a
  // guess: the voltages are left as they are.
  if (!IsKnownFrequency(plantFrequency)) {
    ReportText(report, "\nUnable to identify voltages for the relocated power supply frequency");
    return 1;
  }
  const char* fromFrequency = TranslatedFrom(projectFrequency, plantFrequency);

  CStrList userVoltages;
  for (const char* voltage : context.plantValues.userVoltages) userVoltages.Append(voltage);

  for (const PdSection& section : kSections) {
    CzuProjectConfigItemSet set(context.userInstance, section.typeCode, context.stdPath, nullptr,
                                nullptr, context.projectName, nullptr, 0, nullptr);
    ReportWideHeading(report, section.heading);
    ReportScalingColumnHeading(report, "Before", "After Relocation");
    if (!set.IsValid()) continue;

    CStrList entries;
    set.GetEntries(entries);
    for (const std::string& name : entries.items()) {
      ReportEntryLine(report, section.entryLabel, name.c_str());
      std::unique_ptr<CzuProjectConfigItem> entry(set.InstantiateEntry(name.c_str()));
      if (!entry) continue;

      double voltage = 0;
      char units[kTextSize] = "";
      if (entry->IsValid() && !HoldsMissingValue(*entry, section.voltageField) &&
          entry->GetValue(section.voltageField, voltage, units)) {
        ReportBeforeOnlyRow(report, section.voltageField, voltage);
        char convertedUnits[kTextSize] = "";
        units_adjust(units, kKilovolts, voltage, voltage, convertedUnits, "", "b",
                     sizeof convertedUnits);
        double standard = 0;
        ZEL_GetStdVoltage(fromFrequency, voltage, plantFrequency, standard, kKilovolts,
                          userVoltages);
        ReportValueRow(report, section.voltageField, voltage, standard);
        if (standard == 0 && section.deleteZeroVoltage) {
          entry->DeleteAttribute(section.voltageField);
        } else {
          entry->SetValue(section.voltageField, standard, kKilovolts, 0);
        }
      }
      entry->Commit();
    }
    set.Commit();
  }
  return 1;
}
