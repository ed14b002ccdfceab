#include "cards/card_table.h"

#include <cstring>

#include "cards/card_relocators.h"

namespace {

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
constexpr CardRow kCards[] = {
    // clang-format off
    {"T",          10, "General Project Data (T)",         &Plain<RelocateTCard>,         true,  "T"},
    {"M1",         95, "M1 Specs",                         &Units,                        true,  nullptr},
    {"GEQUIP",     20, "Equipment",                        &Plain<RelocateGequipCard>,    true,  "GEQUIP"},
    {"GCIVIL",     30, "Civil",                            &Plain<RelocateGcivilCard>,    true,  "GCIVIL"},
    {"GSTEEL",     40, "Steel",                            &Plain<RelocateGsteelCard>,    true,  "GSTEEL"},
    {"GELEC",      30, "Electrical",                       &Electrical,                   true,  "GELEC"},
    {"X1ESCN",     40, "General Escalation",               &Plain<RelocateX1escnCard>,    true,  "X1ESCN"},
    {"ER",         40, "Equip Rental",                     &Plain<RelocateErCard>,        true,  "ER"},
    {"CD",         50, "Contractor",                       &Plain<RelocateCdCard>,        true,  "CD"},
    {"EN P",       60, "Engineering - Phase",              &Plain<RelocateEnpCard>,       true,  "EN P"},
    {"EN D",       60, "Engineering - Discipline rates",   &Plain<RelocateEndCard>,       true,  "EN D"},
    {"DRWG COUNT", 60, "Engineering - DRWG COUNT rates",   &Plain<RelocateDrwgCountCard>, true,  nullptr},
    {"W1",         70, "General Wage Rate",                &Plain<RelocateW1Card>,        true,  "W1"},
    {"W2",         80, "Craft Wage Rates",                 &Plain<RelocateW2Card>,        true,  "W2"},
    {"X4LOC",       0, nullptr,                            &Plain<RelocateX4locCard>,     true,  "X4LOC"},
    {"AREA",       95, "Area Specs",                       &Plain<RelocateAreaCard>,      true,  "AREA"},
    {"PD",         95, "PD Specs",                         &Plain<RelocatePdCard>,        true,  nullptr},
    {"PS",         95, "PS Specs",                         &Plain<RelocatePsCard>,        true,  nullptr},
    {"GINSTR",      0, nullptr,                            &Plain<RelocateGinstrCard>,    false, "GINSTR"},
    {"W3",          0, nullptr,                            &Plain<RelocateW3Card>,        false, nullptr},
    // clang-format on
};

}  // namespace

std::span<const CardRow> CardTable() { return kCards; }

const CardRow* FindCardRow(const char* card) {
  for (const CardRow& row : kCards) {
    if (std::strcmp(row.card, card) == 0) return &row;
  }
  return nullptr;
}
