// The project's standard basis follows a relocated plant.
//
// A project tells where it is in two records of its store "STD": the T card
// (2230), which the relocation rewrites, and the standard-basis record (2326),
// from which the relocation and the cost services read the present country
// symbol, country base, currency and currency conversion rate. The host keeps
// the two in step: once the plant location has been relocated, the standard
// basis takes the T card's location fields. Both records stay as the
// interchange file gives them; only those fields are copied.
#pragma once

#include "host/czu_project.h"

namespace zu {

// The fields of the T card that say where the project is, in the order they
// are copied. These names are field names of records 2230 and 2326.
inline constexpr const char* kLocationFields[] = {
    "Country Symbol", "Country Base",         "Currency Symbol",
    "Currency Name",  "Currency Description", "Currency Conversion Rate"};

// Copies each location field that project's T card holds into its
// standard-basis record, replacing the value there (a field the record lacks
// is added at its end; one the T card lacks is left as the record has it), and
// commits the record. Runs in whatever batch the project's store is in, so it
// is part of the run that relocated the cards.
// Returns 1 when the record holds the T card's location afterwards; 0, with
// nothing changed, when the project, its T card or its standard-basis record
// cannot be opened, or when the store refused the write (inside a batch, the
// run can then only be rolled back).
int FollowTCardLocation(const CzuProject& project);

}  // namespace zu
