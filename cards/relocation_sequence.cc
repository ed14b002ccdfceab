// The fixed relocation sequence: every card relocator in the system's order,
// with the status line shown before each, over one context taken after
// initialisation. The relocation object's card members run a single relocator
// over a context of their own.
#include "cards/card_relocators.h"
#include "host/services.h"
#include "host/text_buffer.h"
#include "relocation/relocation_context.h"
#include "relocation/zel_object.h"

namespace {

// A relocator as the sequence runs it: the context, and the wire-size decision
// that the units card makes and the electrical card follows.
using SequenceRelocator = int (*)(const RelocationContext& context, WireSizeUnits& wireSize);

// One step of the relocation sequence: the status shown before the relocator
// runs (no status line when text is nullptr) and the relocator.
struct RelocationStep {
  int percent;
  const char* text;
  SequenceRelocator relocator;
};

// A relocator that neither makes nor follows the wire-size decision.
template <int (*Relocate)(const RelocationContext&)>
int Plain(const RelocationContext& context, WireSizeUnits&) {
  return Relocate(context);
}

int Units(const RelocationContext& context, WireSizeUnits& wireSize) {
  return RelocateM1Card(context, wireSize);
}

int Electrical(const RelocationContext& context, WireSizeUnits& wireSize) {
  return RelocateGelecCard(context, wireSize);
}

// The percentages are the system's own; they do not rise steadily.
constexpr RelocationStep kSequence[] = {
    {10, "General Project Data (T)", &Plain<RelocateTCard>},
    {95, "M1 Specs", &Units},
    {20, "Equipment", &Plain<RelocateGequipCard>},
    {30, "Civil", &Plain<RelocateGcivilCard>},
    {40, "Steel", &Plain<RelocateGsteelCard>},
    {30, "Electrical", &Electrical},
    {40, "General Escalation", &Plain<RelocateX1escnCard>},
    {40, "Equip Rental", &Plain<RelocateErCard>},
    {50, "Contractor", &Plain<RelocateCdCard>},
    {60, "Engineering - Phase", &Plain<RelocateEnpCard>},
    {60, "Engineering - Discipline rates", &Plain<RelocateEndCard>},
    {60, "Engineering - DRWG COUNT rates", &Plain<RelocateDrwgCountCard>},
    {70, "General Wage Rate", &Plain<RelocateW1Card>},
    {80, "Craft Wage Rates", &Plain<RelocateW2Card>},
    {0, nullptr, &Plain<RelocateX4locCard>},
    {95, "Area Specs", &Plain<RelocateAreaCard>},
    {95, "PD Specs", &Plain<RelocatePdCard>},
    {95, "PS Specs", &Plain<RelocatePsCard>},
};

}  // namespace

int CZelObject::Process() {
  if (!bEngrLocRelocated && !bPlantLocRelocated) {
    MessageBoxA(nullptr, "Neither Plant nor Engineering Location has been relocated.", "ZEL",
                MB_ICONWARNING);
    return 1;
  }

  const RelocationContext context = MakeRelocationContext(*this);
  WireSizeUnits wireSize = CurrentWireSizeUnits(*this);

  status_init("Relocation: ", 0, 0);
  status_write(5, 2, nullptr);
  status_write(5, 3, "Setting/Updating Info");
  status_write(5, 4, "");

  // Every relocator runs whatever the previous ones returned; only the last
  // result is the sequence's.
  int result = 0;
  for (const RelocationStep& step : kSequence) {
    if (step.text) status_write(step.percent, 4, step.text);
    result = step.relocator(context, wireSize);
  }
  // The getters give the units card's decision.
  CopyText(szWireSizeUnitsInput, wireSize.units);
  nUnitWireSize = wireSize.convert;

  status_write(100, 2, "Relocation: Completed");
  status_close();
  return result;
}

int CZelObject::Process_TCardInfo() { return RelocateTCard(MakeRelocationContext(*this)); }

int CZelObject::Process_M1CardInfo() {
  WireSizeUnits wireSize = CurrentWireSizeUnits(*this);
  const int result = RelocateM1Card(MakeRelocationContext(*this), wireSize);
  CopyText(szWireSizeUnitsInput, wireSize.units);
  nUnitWireSize = wireSize.convert;
  return result;
}

int CZelObject::Process_GEQUIPCardInfo() {
  return RelocateGequipCard(MakeRelocationContext(*this));
}

int CZelObject::Process_GCIVILCardInfo() {
  return RelocateGcivilCard(MakeRelocationContext(*this));
}

int CZelObject::Process_GSTEELCardInfo() {
  return RelocateGsteelCard(MakeRelocationContext(*this));
}

int CZelObject::Process_GELECCardInfo() {
  return RelocateGelecCard(MakeRelocationContext(*this), CurrentWireSizeUnits(*this));
}

int CZelObject::Process_GINSTRCardInfo() {
  return RelocateGinstrCard(MakeRelocationContext(*this));
}

int CZelObject::Process_X1ESCNCardInfo() {
  return RelocateX1escnCard(MakeRelocationContext(*this));
}

int CZelObject::Process_ERCardInfo() { return RelocateErCard(MakeRelocationContext(*this)); }

int CZelObject::Process_CDCardInfo() { return RelocateCdCard(MakeRelocationContext(*this)); }

int CZelObject::Process_ENPCardInfo() { return RelocateEnpCard(MakeRelocationContext(*this)); }

int CZelObject::Process_ENDCardInfo() { return RelocateEndCard(MakeRelocationContext(*this)); }

int CZelObject::Process_DRWGCOUNTCardInfo() {
  return RelocateDrwgCountCard(MakeRelocationContext(*this));
}

int CZelObject::Process_W1CardInfo() { return RelocateW1Card(MakeRelocationContext(*this)); }

int CZelObject::Process_W2CardInfo() { return RelocateW2Card(MakeRelocationContext(*this)); }

int CZelObject::Process_W3CardInfo() { return RelocateW3Card(MakeRelocationContext(*this)); }

int CZelObject::Process_X4LOCCardInfo() { return RelocateX4locCard(MakeRelocationContext(*this)); }

int CZelObject::Process_AREACardInfo() { return RelocateAreaCard(MakeRelocationContext(*this)); }

int CZelObject::Process_PDCardInfo() { return RelocatePdCard(MakeRelocationContext(*this)); }

int CZelObject::Process_PSCardInfo() { return RelocatePsCard(MakeRelocationContext(*this)); }
