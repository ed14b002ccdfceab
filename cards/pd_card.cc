// Power distribution (PD): the primary voltages of the project's lines, main
// substations and unit substations become the standard voltages of the new
// power supply frequency, when the frequency changes.
//
// Every voltage is taken to kilovolts before the standard voltage is looked up,
// and the standard voltage is stored in kilovolts, so all three sections agree
// whatever units a field holds. A voltage without units is taken as kilovolts.
#include <memory>

#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/missing_value.h"
#include "host/text_buffer.h"
#include "host/units.h"
#include "relocation/zel_object.h"
#include "relocdb/relocdb.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

constexpr const char* kKilovolts = "KV";

struct PdSection {
  int typeCode;
  const char* heading;
  const char* entryLineFormat;
  const char* voltageField;  // stored field
  // A standard voltage of 0: lines store 0 kV, substations drop the field.
  bool deleteZeroVoltage;
};
constexpr PdSection kSections[] = {
    {2317, "\n\n----------PD LINE information----------", "\n\n ******* For PD LINE: %s *******",
     "PdTransmissionPrimaryVoltage", false},
    {2318, "\n\n----------PD MAIN information----------", "\n\n ******* For PD MAIN : %s *******",
     "PdMainSubstationPrimaryVoltage", true},
    {2319, "\n\n----------PD UNIT information----------", "\n\n ******* For PD UNIT: %s *******",
     "PdUnitSubstationPrimaryVoltage", true},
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

int CZelObject::Process_PDCardInfo() {
  if (!bPlantLocRelocated) return 1;

  ReportText(pReportFile, "\n\n--------PD Card information--------");
  ReportColumnHeading(pReportFile);

  if (EqualsNoCase(szFreqPL, szFreqIL)) {
    ReportText(pReportFile,
               "Elec Freq before and after relocation are the same.\n Voltages not changed");
    return 1;
  }
  // Translating towards a supply system without standard voltages would be a
  // guess: the voltages are left as they are.
  if (!IsKnownFrequency(szFreqPL)) {
    ReportText(pReportFile,
               "\nUnable to identify voltages for the relocated power supply frequency");
    return 1;
  }
  const char* fromFrequency = TranslatedFrom(szFreqIL, szFreqPL);

  CStrList userVoltages;
  for (const char* voltage : szUserSpecVoltages) userVoltages.Append(voltage);

  for (const PdSection& section : kSections) {
    CzuProjectConfigItemSet set(nUserInstance, section.typeCode, szSTDPath, nullptr, nullptr,
                                szProjectName, nullptr, 0, nullptr);
    ReportText(pReportFile, section.heading);
    ReportFormat(pReportFile, "\n%4.4s | %-40.40s | %21.21s | %21.21s", " ", " ", "Before",
                 "After Relocation");
    if (!set.IsValid()) continue;

    CStrList entries;
    set.GetEntries(entries);
    for (const std::string& name : entries.items()) {
      ReportFormat(pReportFile, section.entryLineFormat, name.c_str());
      std::unique_ptr<CzuProjectConfigItem> entry(set.InstantiateEntry(name.c_str()));
      if (!entry) continue;

      double voltage = 0;
      char units[kCardTextSize] = "";
      if (entry->IsValid() && !HoldsMissingValue(*entry, section.voltageField) &&
          entry->GetValue(section.voltageField, voltage, units)) {
        ReportFormat(pReportFile, "\n%4.4s |%-40.40s | %21.3f | %21.3s", "", section.voltageField,
                     voltage, "");
        char convertedUnits[kCardTextSize] = "";
        units_adjust(units, kKilovolts, voltage, voltage, convertedUnits, "", "b",
                     sizeof convertedUnits);
        double standard = 0;
        ZEL_GetStdVoltage(fromFrequency, voltage, szFreqPL, standard, kKilovolts, userVoltages);
        ReportValueRow(pReportFile, section.voltageField, voltage, standard);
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
