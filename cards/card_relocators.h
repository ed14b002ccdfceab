// The card relocators: one a card of the project, each in cards/<card>_card.cc.
//
// Every relocator reads the relocation through its context alone and writes
// the project's card and the report. The units card's wire-size decision is the
// one value a relocator passes on: the electrical card converts the wire sizes
// by it. Each returns the system's result for its card (1 when it has nothing
// to do, 0 when the card cannot be opened).
#pragma once

#include "relocation/relocation_context.h"

int RelocateTCard(const RelocationContext& context);
// decided: the units the card now holds and whether wire sizes are converted;
// unchanged when the card cannot be opened.
int RelocateM1Card(const RelocationContext& context, WireSizeUnits& decided);
int RelocateGequipCard(const RelocationContext& context);
int RelocateGcivilCard(const RelocationContext& context);
int RelocateGsteelCard(const RelocationContext& context);
int RelocateGelecCard(const RelocationContext& context, const WireSizeUnits& wireSize);
// Not run in the relocation sequence: the host calls it on its own.
int RelocateGinstrCard(const RelocationContext& context);
int RelocateX1escnCard(const RelocationContext& context);
int RelocateErCard(const RelocationContext& context);
int RelocateCdCard(const RelocationContext& context);
int RelocateEnpCard(const RelocationContext& context);
int RelocateEndCard(const RelocationContext& context);
int RelocateDrwgCountCard(const RelocationContext& context);
int RelocateW1Card(const RelocationContext& context);
int RelocateW2Card(const RelocationContext& context);
// Not run in the relocation sequence.
int RelocateW3Card(const RelocationContext& context);
int RelocateX4locCard(const RelocationContext& context);
int RelocateAreaCard(const RelocationContext& context);
int RelocatePdCard(const RelocationContext& context);
int RelocatePsCard(const RelocationContext& context);
