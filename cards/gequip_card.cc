// Equipment card (GEQUIP): pressure-vessel design code and heavy-equipment
// lifting option of the new plant location. The design code also goes into the
// project's standard-basis object, where equipment sizing reads it.
#include <cstring>
#include <string>

#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/czu_odb.h"
#include "relocation/zel_object.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

constexpr int kGequipTypeCode = 2210;
constexpr const char* kCountryDataPrefix = "GEQUIPCard_";
constexpr const char* kRowTag = " 42 ";

constexpr const char* kVesselDesignCodeField = "GpVesselDesignCode";  // stored field
// Fields in the order handled; stored fields.
constexpr const char* kFields[] = {kVesselDesignCodeField, "GpHeavyEquipmentLiftingOption"};

// Where the standard basis keeps the design code; stored object and slot.
constexpr const char* kStandardBasisObject = "Standard Basis Input File";
constexpr const char* kStandardBasisDesignCodeSlot = "Pressure Vessel Design Code";

// Writes the design code into the standard-basis store at stdPath. A store that
// cannot be opened is skipped: the code then lives in the card only.
void StoreStandardBasisDesignCode(unsigned userInstance, const char* stdPath,
                                  const char* designCode) {
  CzuODB store(userInstance, stdPath, 0);
  if (!store.IsValid()) return;
  const bool openedHere = !store.IsOpen();
  if (openedHere) store.Open(0);
  store.SetValue(kStandardBasisObject, kStandardBasisDesignCodeSlot, designCode, 0, 0);
  if (openedHere) store.Close(0);
}

}  // namespace

int CZelObject::Process_GEQUIPCardInfo() {
  if (!bPlantLocRelocated) return 1;

  ReportColumnHeading(pReportFile);

  CzuProjectConfig card(nUserInstance, kGequipTypeCode, szSTDPath, nullptr, szProjectName, nullptr,
                        0, nullptr);
  if (!card.IsValid()) return 0;

  for (const char* field : kFields) {
    char newValue[kCardTextSize];
    TakeCountryDataText(card, field, kRowTag, lstPLSlotNames, lstPLSlotValues,
                        (std::string(kCountryDataPrefix) + field).c_str(), pReportFile, newValue);

    // The project's own standard-basis store (szSTDPath), not the host's
    // current project: the two differ when the host relocates a project it
    // has not made current.
    if (std::strcmp(field, kVesselDesignCodeField) == 0) {
      StoreStandardBasisDesignCode(nUserInstance, szSTDPath, newValue);
    }
  }

  card.Commit();
  return 1;
}
