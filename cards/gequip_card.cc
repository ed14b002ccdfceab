// Equipment card (GEQUIP): pressure-vessel design code and heavy-equipment
// lifting option of the new plant location. The design code also goes into the
// project's standard-basis object, where equipment sizing reads it.
#include <cstring>
#include <string>

#include "cards/card_relocators.h"
#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/czu_odb.h"
#include "host/system_constants.h"
#include "report/report.h"
#include "report/report_rows.h"

namespace {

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

int RelocateGequipCard(const RelocationContext& context) {
  if (!context.plant.relocated) return 1;

  // The section has no card heading of its own, only the column heading.
  std::unique_ptr<CzuProjectConfig> card = OpenCardRecord(context, nullptr, kGequipCardType);
  if (!card) return 0;

  for (const char* field : kFields) {
    char newValue[kTextSize];
    TakePlantDataText(context, *card, field, kRowTag,
                      (std::string(kCountryDataPrefix) + field).c_str(), newValue);

    // The project's own standard-basis store (stdPath), not the host's
    // current project: the two differ when the host relocates a project it
    // has not made current.
    if (std::strcmp(field, kVesselDesignCodeField) == 0) {
      StoreStandardBasisDesignCode(context.userInstance, context.stdPath, newValue);
    }
  }

  card->Commit();
  return 1;
}
