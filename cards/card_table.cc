/*
 * Binds each card key to a function of one common signature, so a caller can walk the cards in row
 * order without knowing which of them use the wire-size decision. The caller owns that decision
 * and hands the same object to each row: the units row fills it, the electrical row reads it, the
 * others leave it alone.
 */
#include "cards/card_table.h"

#include <cstring>

#include "cards/card_relocators.h"

namespace {

// A relocator that neither makes nor follows the wire-size decision.
template <int (*Relocate)(const RelocationContext&)>
int Plain(const RelocationContext& context, WireSizeUnits&) {
  // The relocator is a template argument, so each card gets a plain function of its own whose
  // address fits the row; the wire-size argument is dropped here.
  return Relocate(context);
}

// Must run before Electrical on the same wireSize, which is why the M1 row stands above GELEC.
// When the card cannot be opened, wireSize keeps what the caller put in it.
int Units(const RelocationContext& context, WireSizeUnits& wireSize) {
  return RelocateM1Card(context, wireSize);
}

// Run on its own, this follows whatever decision the caller passes in.
int Electrical(const RelocationContext& context, WireSizeUnits& wireSize) {
  return RelocateGelecCard(context, wireSize);
}

// The slots each card reads, by the database check's keys. The civil card
// also reads the areas' hand-excavation percentage.
constexpr const char* kT[] = {"T"};
// The rows' spans point into these arrays and do not copy them, so they need static storage.
constexpr const char* kGequip[] = {"GEQUIP"};
constexpr const char* kGcivil[] = {"GCIVIL", "AREA"};
constexpr const char* kGsteel[] = {"GSTEEL"};
constexpr const char* kGelec[] = {"GELEC"};
constexpr const char* kX1escn[] = {"X1ESCN"};
constexpr const char* kEr[] = {"ER"};
constexpr const char* kCd[] = {"CD"};
constexpr const char* kEnp[] = {"EN P"};
constexpr const char* kEnd[] = {"EN D"};
constexpr const char* kW1[] = {"W1"};
constexpr const char* kW2[] = {"W2"};
constexpr const char* kX4loc[] = {"X4LOC"};
constexpr const char* kArea[] = {"AREA"};
// Listed although the card is outside the sequence, so its row still names the slots it reads.
constexpr const char* kGinstr[] = {"GINSTR"};

// The percentages are the system's own; they do not rise steadily.
constexpr CardRow kCards[] = {
    // clang-format off
    {"T",          10, "General Project Data (T)",         &Plain<RelocateTCard>,         true, kT},
    {"M1",         95, "M1 Specs",                         &Units,                        true, {}},
    {"GEQUIP",     20, "Equipment",                        &Plain<RelocateGequipCard>,    true, kGequip},
    {"GCIVIL",     30, "Civil",                            &Plain<RelocateGcivilCard>,    true, kGcivil},
    {"GSTEEL",     40, "Steel",                            &Plain<RelocateGsteelCard>,    true, kGsteel},
    {"GELEC",      30, "Electrical",                       &Electrical,                   true, kGelec},
    {"X1ESCN",     40, "General Escalation",               &Plain<RelocateX1escnCard>,    true, kX1escn},
    {"ER",         40, "Equip Rental",                     &Plain<RelocateErCard>,        true, kEr},
    {"CD",         50, "Contractor",                       &Plain<RelocateCdCard>,        true, kCd},
    {"EN P",       60, "Engineering - Phase",              &Plain<RelocateEnpCard>,       true, kEnp},
    {"EN D",       60, "Engineering - Discipline rates",   &Plain<RelocateEndCard>,       true, kEnd},
    {"DRWG COUNT", 60, "Engineering - DRWG COUNT rates",   &Plain<RelocateDrwgCountCard>, true, {}},
    {"W1",         70, "General Wage Rate",                &Plain<RelocateW1Card>,        true, kW1},
    {"W2",         80, "Craft Wage Rates",                 &Plain<RelocateW2Card>,        true, kW2},
    {"X4LOC",       0, nullptr,                            &Plain<RelocateX4locCard>,     true, kX4loc},
    {"AREA",       95, "Area Specs",                       &Plain<RelocateAreaCard>,      true, kArea},
    {"PD",         95, "PD Specs",                         &Plain<RelocatePdCard>,        true, {}},
    {"PS",         95, "PS Specs",                         &Plain<RelocatePsCard>,        true, {}},
    {"GINSTR",      0, nullptr,                            &Plain<RelocateGinstrCard>,    false, kGinstr},
    {"W3",          0, nullptr,                            &Plain<RelocateW3Card>,        false, {}},
    // clang-format on
};

}  // namespace

std::span<const CardRow> CardTable() { return kCards; }

// Keys match exactly, blanks and case included: "EN P" finds its row, "ENP" gives nullptr. Rows
// outside the sequence are found too, so a caller that cares must look at inSequence. card must
// not be nullptr.
const CardRow* FindCardRow(const char* card) {
  for (const CardRow& row : kCards) {
    if (std::strcmp(row.card, card) == 0) return &row;
  }
  return nullptr;
}
