// The relocation object's sequence and per-card members, over the card table
// (cards/card_table.h): Process walks the rows of the sequence over one context
// taken after initialisation; a card member runs its row alone over a context
// of its own. Both keep the units card's wire-size decision for the getters.
#include "cards/card_table.h"
#include "host/services.h"
#include "relocation/relocation_context.h"
#include "relocation/zel_object.h"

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
  for (const CardRow& row : CardTable()) {
    if (!row.inSequence) continue;
    if (row.status) status_write(row.percent, 4, row.status);
    result = row.relocator(context, wireSize);
  }
  KeepWireSizeUnits(*this, wireSize);

  status_write(100, 2, "Relocation: Completed");
  status_close();
  return result;
}

namespace {

// Runs the row of card alone over a context of its own.
int RunCard(CZelObject& relocation, const char* card) {
  const CardRow* row = FindCardRow(card);
  if (!row) return 0;
  WireSizeUnits wireSize = CurrentWireSizeUnits(relocation);
  const int result = row->relocator(MakeRelocationContext(relocation), wireSize);
  KeepWireSizeUnits(relocation, wireSize);
  return result;
}

}  // namespace

int CZelObject::Process_TCardInfo() { return RunCard(*this, "T"); }
int CZelObject::Process_M1CardInfo() { return RunCard(*this, "M1"); }
int CZelObject::Process_GEQUIPCardInfo() { return RunCard(*this, "GEQUIP"); }
int CZelObject::Process_GCIVILCardInfo() { return RunCard(*this, "GCIVIL"); }
int CZelObject::Process_GSTEELCardInfo() { return RunCard(*this, "GSTEEL"); }
int CZelObject::Process_GELECCardInfo() { return RunCard(*this, "GELEC"); }
int CZelObject::Process_GINSTRCardInfo() { return RunCard(*this, "GINSTR"); }
int CZelObject::Process_X1ESCNCardInfo() { return RunCard(*this, "X1ESCN"); }
int CZelObject::Process_ERCardInfo() { return RunCard(*this, "ER"); }
int CZelObject::Process_CDCardInfo() { return RunCard(*this, "CD"); }
int CZelObject::Process_ENPCardInfo() { return RunCard(*this, "EN P"); }
int CZelObject::Process_ENDCardInfo() { return RunCard(*this, "EN D"); }
int CZelObject::Process_DRWGCOUNTCardInfo() { return RunCard(*this, "DRWG COUNT"); }
int CZelObject::Process_W1CardInfo() { return RunCard(*this, "W1"); }
int CZelObject::Process_W2CardInfo() { return RunCard(*this, "W2"); }
int CZelObject::Process_W3CardInfo() { return RunCard(*this, "W3"); }
int CZelObject::Process_X4LOCCardInfo() { return RunCard(*this, "X4LOC"); }
int CZelObject::Process_AREACardInfo() { return RunCard(*this, "AREA"); }
int CZelObject::Process_PDCardInfo() { return RunCard(*this, "PD"); }
int CZelObject::Process_PSCardInfo() { return RunCard(*this, "PS"); }
