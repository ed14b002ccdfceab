// The fixed relocation sequence: every card relocator in the system's order,
// with the status line shown before each.
#include "host/services.h"
#include "relocation/zel_object.h"

namespace {

// One step of the relocation sequence: the status shown before the relocator
// runs (no status line when text is nullptr) and the relocator.
struct RelocationStep {
  int percent;
  const char* text;
  int (CZelObject::*relocator)();
};

}  // namespace

int CZelObject::Process() {
  if (!bEngrLocRelocated && !bPlantLocRelocated) {
    MessageBoxA(nullptr, "Neither Plant nor Engineering Location has been relocated.", "ZEL",
                MB_ICONWARNING);
    return 1;
  }

  // Declared inside the member, where the protected relocators can be named.
  // The percentages are the system's own; they do not rise steadily.
  static constexpr RelocationStep kSequence[] = {
      {10, "General Project Data (T)", &CZelObject::Process_TCardInfo},
      {95, "M1 Specs", &CZelObject::Process_M1CardInfo},
      {20, "Equipment", &CZelObject::Process_GEQUIPCardInfo},
      {30, "Civil", &CZelObject::Process_GCIVILCardInfo},
      {40, "Steel", &CZelObject::Process_GSTEELCardInfo},
      {30, "Electrical", &CZelObject::Process_GELECCardInfo},
      {40, "General Escalation", &CZelObject::Process_X1ESCNCardInfo},
      {40, "Equip Rental", &CZelObject::Process_ERCardInfo},
      {50, "Contractor", &CZelObject::Process_CDCardInfo},
      {60, "Engineering - Phase", &CZelObject::Process_ENPCardInfo},
      {60, "Engineering - Discipline rates", &CZelObject::Process_ENDCardInfo},
      {60, "Engineering - DRWG COUNT rates", &CZelObject::Process_DRWGCOUNTCardInfo},
      {70, "General Wage Rate", &CZelObject::Process_W1CardInfo},
      {80, "Craft Wage Rates", &CZelObject::Process_W2CardInfo},
      {0, nullptr, &CZelObject::Process_X4LOCCardInfo},
      {95, "Area Specs", &CZelObject::Process_AREACardInfo},
      {95, "PD Specs", &CZelObject::Process_PDCardInfo},
      {95, "PS Specs", &CZelObject::Process_PSCardInfo},
  };

  status_init("Relocation: ", 0, 0);
  status_write(5, 2, nullptr);
  status_write(5, 3, "Setting/Updating Info");
  status_write(5, 4, "");

  // Every relocator runs whatever the previous ones returned; only the last
  // result is the sequence's.
  int result = 0;
  for (const RelocationStep& step : kSequence) {
    if (step.text) status_write(step.percent, 4, step.text);
    result = (this->*step.relocator)();
  }

  status_write(100, 2, "Relocation: Completed");
  status_close();
  return result;
}
