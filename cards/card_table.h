// The relocation sequence as one table: every card, in the order the system
// relocates them, with the status line shown before it, its relocator and the
// keys under which the relocation database check lists the slots it reads.
//
// Adding a card is its relocator's file and one row here. The relocation
// object's Process and its per-card members walk this table; nothing else
// names the order.
#pragma once

#include <span>

#include "relocation/relocation_context.h"

// A relocator as the table runs it: the context, and the wire-size decision
// that the units card makes and the electrical card follows.
using TableRelocator = int (*)(const RelocationContext& context, WireSizeUnits& wireSize);

struct CardRow {
  const char* card;    // the card's key (Process_<key>CardInfo without blanks)
  int percent;         // the status shown before the relocator runs
  const char* status;  // nullptr: no status line
  TableRelocator relocator;
  bool inSequence;  // false: run only on its own (the instrumentation and W3 cards)
  // The slots and rule sets of the relocation database the relocator reads
  // itself (not through initialisation), as the keys under which the database
  // check lists them (relocdb/relocdb_check.h, SlotRule::card); empty when it
  // reads none.
  std::span<const char* const> slots;
};

// Every card, sequence order; rows not in the sequence come last.
std::span<const CardRow> CardTable();

// The row of card; nullptr for a card the table does not hold.
const CardRow* FindCardRow(const char* card);
