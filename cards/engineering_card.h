// Rebuilding an engineering card (EN D discipline rows, EN P phases) when the
// engineering location moves. Both cards work alike: the project's entries go,
// and the new engineering location's rows come in their place, one entry a
// phase row, all for engineering workforce 1; only the rows written after each
// entry's phase differ.
#pragma once

#include <cstdio>
#include <functional>
#include <span>
#include <vector>

#include "cards/card_rows.h"
#include "host/czu_config.h"
#include "host/czu_object.h"
#include "relocation/relocation_context.h"

// A list slot of the engineering location's country data and the field it fills.
struct CardList {
  const char* slot;
  const char* field;
};

struct EngineeringCard {
  int typeCode;
  const char* name;     // as messages and report lines name the card: "EN D", "EN P"
  const char* section;  // as the report section's heading names it: "END", "ENP"
  int maxRows;
  std::span<const CardList> lists;  // read in this order; the phases first
  int scaledList;                   // index of the list multiplied by the rate factor; -1 for none
};

// Writes the rows of one valid entry after its phase; rows holds every list of
// the card in its order, row is the entry's index in each.
using EngineeringRowsFill =
    std::function<void(CzuProjectConfigItem& entry, const std::vector<SlotRows>& rows, int row)>;

// Writes the heading, reads the lists from the engineering location's country
// data (a message for each that is no list; the scaled list multiplied by
// rateFactor), deletes the existing card and, when the location has phases,
// writes one entry a phase until the first blank phase. Returns 0 when the
// country data is missing or the new set cannot be opened, 1 when the location
// has no phases, else the result of reading the last list.
int RebuildEngineeringCard(const EngineeringCard& card, const RelocationContext& context,
                           double rateFactor, const EngineeringRowsFill& fill);

// Writes the row "<number>|<field> | Deleted | <value> " of a rebuilt entry: the
// old value is gone with the old card.
void ReportEngineeringRow(FILE* report, int number, const char* field, const char* value);
