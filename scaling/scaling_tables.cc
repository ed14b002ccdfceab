/*
 * Describes the project-level scaling as constant data and renders that data as Markdown. The
 * tables nest three deep: a card holds sets, a set holds a span of field rules, and kCards lists
 * the cards in run order. ScalingTables hands out a view of kCards, while ScalingFieldTables walks
 * the same array through Table and SetRows, so a changed rule shows up in both without further
 * edits. RepeatedFieldName builds the stored name of a field that an item holds several times. All
 * the state is constexpr, so the functions can be called in any order.
 */
#include "scaling/scaling_tables.h"

#include <cstdio>

#include "host/system_constants.h"

namespace {

using enum ScaleFactor;

// General project costs (T card), standard-basis record.
constexpr FieldRule kTCardFields[] = {
    {"Construction Overhead - Cost", kMoney, 0.1561},
    {"Contingencies - Cost", kMoney, 0.4542},
    {"Domestic - Cost", kMoney, 0.5152},
    {"Engineering Fee - Cost", kMoney, kNoPowerLaw},
    {"Field Supervision - Cost", kMoney, kNoPowerLaw},
    {"Royalty, Licensing, and Misc. Special Charges - Item 1 Cost", kMoney, 0.3694},
    {"Royalty, Licensing, and Misc. Special Charges - Item 2 Cost", kMoney, 0.3694},
    {"Royalty, Licensing, and Misc. Special Charges - Item 3 Cost", kMoney, 0.3694},
    {"Royalty, Licensing, and Misc. Special Charges - Item 4 Cost", kMoney, 0.3694},
    {"Taxes & Permits - Cost", kMoney, 0.5152},
};

// Civil card: the first two rows are scaled only under civil option 0; they
// are money values like the rest and so take the money multiplier.
constexpr FieldRule kCivilFields[] = {
    {"GpTypeBConcreteCost", kMoney, 0},    {"GpRebarCost", kMoney, 0},
    {"GpBackfillMaterialCost", kMoney, 0}, {"GpTypeAConcreteCost", kMoney, 0},
    {"GpTypeCConcreteCost", kMoney, 0},    {"GpTypeDConcreteCost", kMoney, 0},
};

// Instrumentation card: distances grow with capacity.
constexpr FieldRule kInstrFields[] = {
    {"GpDistanceComponentJunctionBox", kNone, 0.3},
    {"GpDistanceJunctionBoxControlCenter", kNone, 0.3},
    {"GpDistanceThermocoupleTransmitter", kNone, 0.3},
};

// Contractor data, one item per contractor.
constexpr FieldRule kCDFields[] = {
    {"CsCateringAccommodationsCost", kMoney, 0.3694},
    {"CsDomesticFreightCostPerWeight", kMoney, kNoPowerLaw},
    {"CsEngineeringLumpSumFee", kMoney, 0.1561},
    {"CsEquipmentRentalCost", kMoney, 0.4177},
    {"CsFreightCharges", kMoney, kNoPowerLaw},
    {"CsIndirectsItemized", kMoney, 0.4177},
    {"CsIndirectsLumpSum", kMoney, 0.4177},
    {"CsIndirectsTotalCost", kMoney, 0.4177},
    {"CsFringeBenefitsCost", kMoney, kNoPowerLaw},
    {"CsBurdensCost", kMoney, kNoPowerLaw},
    {"CsTravelCost", kMoney, kNoPowerLaw},
    {"CsConsumableSmallToolsCost", kMoney, kNoPowerLaw},
    {"CsScaffoldingCost", kMoney, kNoPowerLaw},
    {"CsFieldServicesCost", kMoney, kNoPowerLaw},
    {"CsTempConstructionUtilitiesCost", kMoney, kNoPowerLaw},
    {"CsMiscellaneousExpensesCost", kMoney, kNoPowerLaw},
    {"CsMobilizationDemobilizationCost", kMoney, 0.3694},
    {"CsOceanFreightCostPerWeight", kMoney, kNoPowerLaw},
    {"CsSpecialIndirectItem1Cost", kMoney, 0.3694},
    {"CsSpecialIndirectItem2Cost", kMoney, 0.3694},
    {"CsTaxes", kMoney, kNoPowerLaw},
    {"CsVendorRepresentativesCost", kMoney, 0},
};

// General wage rates, one item per workforce.
constexpr FieldRule kW1Fields[] = {
    {"CwForemanWageRate", kMoney, kNoPowerLaw},
    {"CwWageRateAllCrafts", kMoney, kNoPowerLaw},
};

// Engineering phase: the first two rows are scaled only under engineering
// option 0. The hours take no man-hour multiplier here: phase hours follow
// capacity only.
constexpr FieldRule kENPFields[] = {
    {"EnEngineeringCost", kEngineeringMoney, 0.1561},
    {"EnEngineeringHours", kNone, 0.1561},
    {"EnExpensesCost", kEngineeringMoney, 0.1561},
    {"EnIndirectsCost", kEngineeringMoney, 0.1561},
    {"EnPayrollBurdenCost", kEngineeringMoney, 0.1561},
};

// Engineering discipline: an item holds up to four disciplines.
constexpr int kDisciplines = 4;
// One pair of rules serves all four disciplines, so only the plain names stand here and the
// repeats value in kENDCard covers the others. The hours take both the man-hour multiplier and the
// capacity exponent. The wage rate has exponent 0, for which PowerLaw gives 1.0, so only the
// engineering money factor changes it.
constexpr FieldRule kENDFields[] = {
    {"EnEngineeringDisciplineTotalHours", kManhours, 0.1561},
    {"EnEngineeringDisciplineWageRate", kEngineeringMoney, 0},
};

// Equipment rental.
constexpr FieldRule kERFields[] = {
    {"ErMonthlyRentalRate", kMoney, 0},
};

// Process control. A PLC item holds the process-control item fields and its
// rack distance; an OPS item only its motor control center distance.
constexpr FieldRule kPCPlcFields[] = {
    {"PcAdvancedControlCostPerIOCount", kMoney, 0},
    {"PcDistanceOperatorCenter", kNone, 0.3},
    {"PcDistanceToMotorControlCenter", kNone, 0.3},
    {"PcHardwareCostPerIOCount", kMoney, 0},
    {"PcSoftwareCostPerIOCount", kMoney, 0},
    {"PcSupervisoryControlCostPerIOCount", kMoney, 0},
    {"PcTotalControlCenterCost", kMoney, 0.088},
    {"PcDistanceIORack", kNone, 0.3},
};
// The process-control item fields: every PLC field but the last.
constexpr std::span<const FieldRule> kPCItemFields =
    std::span<const FieldRule>(kPCPlcFields).first(std::size(kPCPlcFields) - 1);
constexpr FieldRule kPCOpsFields[] = {
    {"PcDistanceToMotorControlCenter", kNone, 0.3},
};

// Power distribution: distances and capacities follow capacity only; there is
// no money here.
constexpr FieldRule kPDLineFields[] = {
    {"PdTransmissionDistanceSupply", kNone, 0.3},
    {"PdTransmissionRequiredCapacity", kNone, 1},
};
// Exponent 1 makes a required capacity follow the capacity factor in proportion, while 0.3 damps a
// distance: a factor of 2 doubles the capacity but multiplies the distance by about 1.23.
constexpr FieldRule kPDMainFields[] = {
    {"PdMainSubstationDistanceTransSwitch", kNone, 0.3},
    {"PdMainSubstationRequiredCapacity", kNone, 1},
};
constexpr FieldRule kPDUnitFields[] = {
    {"PdUnitSubstationDistanceTransSwitch", kNone, 0.3},
    {"PdUnitSubstationSupplyDistance", kNone, 0.3},
    {"PdUnitSubstationRequiredCapacity", kNone, 1},
};

// With this choice the entry line is written before the item is instantiated, so it also appears
// for an entry whose item then proves invalid.
constexpr auto kFirst = EntryLine::kFirstForEveryEntry;
// Here the entry line waits until the item is known to be valid, so an invalid entry gets no such
// line.
constexpr auto kValid = EntryLine::kValidItemsOnly;

// The steel card scales no field: it keeps its place in the run so that its
// section (headings only) appears in the report, and a valid record is
// committed like every other card's.
constexpr ScaledSet kTCard[] = {
    {"T", kStandardBasisRecord, "\n\n----------T Card information----------", kTCardFields}};
// The 2 is optionalCount and counts from the top of kCivilFields, so the type B concrete and rebar
// rows must stay first. A row inserted above them would fall under the civil option and push the
// rebar row out of it.
constexpr ScaledSet kCivilCard[] = {{"CIVIL", kGcivilCardType,
                                     "\n\n----------CIVIL Card information----------", kCivilFields,
                                     2, ScaleOption::kCivil}};
// The empty field span is deliberate; SetRows turns it into a single "none" row, so the card is
// still listed.
constexpr ScaledSet kSteelCard[] = {
    {"STEEL", kGsteelCardType, "\n\n----------STEEL Card information----------", {}}};
constexpr ScaledSet kInstrCard[] = {
    {"INSTR", kGinstrCardType, "\n\n----------INSTR Card information----------", kInstrFields}};
// The initializers are positional, so 0, kNone and 1 have to be written out, though they equal the
// defaults, to reach the entry label behind them. A non-null label is also what makes Table count
// the set as an item set.
constexpr ScaledSet kCDCard[] = {{"CD", kCdCardType, "\n\n----------CD Card information----------",
                                  kCDFields, 0, ScaleOption::kNone, 1, "Contractor", kValid,
                                  "pzuCDItem->IsValid() failed for %s"}};
constexpr ScaledSet kW1Card[] = {{"W1", kW1CardType, "\n\n----------W1 Card information----------",
                                  kW1Fields, 0, ScaleOption::kNone, 1, "Workforce", kValid,
                                  "pzuW1Item->IsValid() failed for %s"}};
// The optional count 2 covers the cost and the hours, the first two rows of kENPFields. The last
// initializer names a text field that is only shown before an item's rows; it has no rule and is
// never scaled.
constexpr ScaledSet kENPCard[] = {{"EN P", kEnpCardType,
                                   "\n\n----------EN P Card information---------- ", kENPFields, 2,
                                   ScaleOption::kEngineering, 1, "Engineering Workforce", kValid,
                                   "pzuENPItem->IsValid() failed for %s", "EnEngineeringPhase"}};
constexpr ScaledSet kENDCard[] = {{"EN D", kEndCardType,
                                   "\n\n----------EN D Card information---------- ", kENDFields, 0,
                                   ScaleOption::kNone, kDisciplines, "Engineering Workforce",
                                   kFirst, "pzuENDItem->IsValid() failed for %s"}};
constexpr ScaledSet kERCard[] = {{"ER", kErCardType, "\n\n----------ER Card information----------",
                                  kERFields, 0, ScaleOption::kNone, 1, "ER", kFirst,
                                  "pzuERItem->IsValid() failed for %s"}};

constexpr const char* kInvalidPCItem = "pzuPCItem->IsValid() failed for %s";
// Four item sets form one card, so they share a single percentage and status text in kCards. Their
// order here is the order in which they are scaled and listed.
constexpr ScaledSet kPCCards[] = {
    {"PC CTRL", kPcCtrlSetType, "\n\n----------PC CTRL Card information----------", kPCItemFields,
     0, ScaleOption::kNone, 1, "PC CTRL", kFirst, kInvalidPCItem},
    {"PC PLC", kPcPlcSetType, "\n\n----------PC PLC Card information----------", kPCPlcFields, 0,
     ScaleOption::kNone, 1, "PC PLC", kFirst, kInvalidPCItem},
    {"PC SPECIAL", kPcSpecialSetType, "\n\n----------PC SPECIAL Card information----------",
     kPCItemFields, 0, ScaleOption::kNone, 1, "PC SPECIAL", kFirst, kInvalidPCItem},
    {"PC OPS", kPcOpsSetType, "\n\n----------PC OPS Card information----------", kPCOpsFields, 0,
     ScaleOption::kNone, 1, "PC OPS", kFirst, kInvalidPCItem},
};

constexpr const char* kInvalidPDItem = "pzuPDItem->IsValid() failed for %s";
constexpr ScaledSet kPDCards[] = {
    {"PD LINE", kPdLineSetType, "\n\n----------PD LINE information----------", kPDLineFields, 0,
     ScaleOption::kNone, 1, "PD LINE", kFirst, kInvalidPDItem},
    {"PD MAIN", kPdMainSetType, "\n\n----------PD MAIN information----------", kPDMainFields, 0,
     ScaleOption::kNone, 1, "PD MAIN", kFirst, kInvalidPDItem},
    {"PD UNIT", kPdUnitSetType, "\n\n----------PD UNIT information----------", kPDUnitFields, 0,
     ScaleOption::kNone, 1, "PD UNIT", kFirst, kInvalidPDItem},
};

// The order of the rows is the run order and must keep the percentages from falling. Steel,
// Instrumentation and Contractor share 30, so the percentage does not identify a card.
constexpr ScaledCard kCards[] = {
    {10, "General/T", kTCard},
    {20, "Civil", kCivilCard},
    {30, "Steel", kSteelCard},
    {30, "Instrumentation", kInstrCard},
    {30, "Contractor", kCDCard},
    {60, "General Wage Rates (W1)", kW1Card},
    {65, "Engineering - Phase (EN P)", kENPCard},
    {70, "Engineering - Discipline (EN D)", kENDCard},
    {80, "Equipment Rental (ER)", kERCard},
    {90, "Process Control", kPCCards},
    {95, "Power Distribution", kPDCards},
};

// The field list's letters for the factors.
const char* FactorLetter(ScaleFactor factor) {
  // There is no default label, so a compiler that checks enum switches can point out an enumerator
  // added later without a letter.
  switch (factor) {
    case kMoney:
      return "M";
    case kManhours:
      return "H";
    case kEngineeringMoney:
      return "E";
    case kNone:
      break;
  }
  return "-";
}

// Keeps a missing exponent apart from exponent 0: the first prints "-", the second "0", although
// both leave the value unchanged by capacity.
std::string ExponentText(const std::optional<double>& exponent) {
  if (!exponent) return "-";
  // The %g format gives at most six significant digits and drops trailing zeros, so 0.1561 prints
  // as "0.1561" and 1.0 as "1"; 32 bytes hold any double in this form.
  char text[32];
  std::snprintf(text, sizeof text, "%g", *exponent);
  return text;
}

const char* OptionNote(ScaleOption option) {
  // The notes begin with a blank because SetRows appends them directly behind the last quoted
  // field name.
  switch (option) {
    case ScaleOption::kCivil:
      return " (civil option 0 only)";
    case ScaleOption::kEngineering:
      return " (engineering option 0 only)";
    case ScaleOption::kNone:
      break;
  }
  return "";
}

// The rows of one set: consecutive fields of one rule share a row.
std::string SetRows(const ScaledSet& set) {
  // Holds the first two cells without a closing bar; each row appended below starts with " | " and
  // so closes the second cell itself.
  const std::string lead = "| " + std::string(set.szName) + " | " + std::to_string(set.nTypeCode);
  std::string rows;
  // The factor and b cells stay empty but are still written, so that the row has the five columns
  // of the table's heading.
  if (set.szShownField) rows += lead + " | \"" + set.szShownField + "\" (text, shown only) | | |\n";
  if (set.fields.empty()) rows += lead + " | none (the record is only committed) | | |\n";
  const char* repeatNote = set.repeats > 1 ? " (every discipline)" : "";
  // The loop header has no increment because i jumps to the end of each group. A group always
  // takes at least one field, since the field at i is compared with its own rule first, so the
  // loop ends.
  for (std::size_t i = 0; i < set.fields.size();) {
    const FieldRule& rule = set.fields[i];
    const bool optional = i < set.optionalCount;
    std::string names;
    std::size_t j = i;
    // Only neighbours are joined, which keeps the report order. The PLC fields give five rows,
    // because the rack distance does not rejoin the two earlier distances with the same rule. The
    // test on optionalCount splits the six civil fields, all money with exponent 0, into a row of
    // two and a row of four. An absent exponent compares unequal to 0, so those never share a row.
    for (; j < set.fields.size() && set.fields[j].factor == rule.factor &&
           set.fields[j].exponent == rule.exponent && (j < set.optionalCount) == optional;
         ++j) {
      names += std::string(names.empty() ? "" : ", ") + "\"" + set.fields[j].szField + "\"";
    }
    // One note can stand for the whole row because no group crosses the optionalCount boundary.
    rows += lead + " | " + names + (optional ? OptionNote(set.option) : "") + repeatNote + " | " +
            FactorLetter(rule.factor) + " | " + ExponentText(rule.exponent) + " |\n";
    i = j;
  }
  return rows;
}

std::string Table(bool itemSets) {
  std::string table =
      "| Card | Type code | Field | Factor | b |\n"
      "|---|---|---|---|---|\n";
  for (const ScaledCard& card : kCards) {
    for (const ScaledSet& set : card.sets) {
      // The choice is made for each set, not each card, by whether it has an entry label. Both
      // calls together therefore list every set exactly once.
      if ((set.szEntryLabel != nullptr) == itemSets) table += SetRows(set);
    }
  }
  return table;
}

}  // namespace

// The span points at constexpr data with static storage, so it stays valid for the whole run and
// the caller owns nothing.
std::span<const ScaledCard> ScalingTables() { return kCards; }

// Counts from 1, not 0: k = 1 returns the field unchanged, and k = 2 turns
// "EnEngineeringDisciplineWageRate" into "[2] EnEngineeringDisciplineWageRate".
std::string RepeatedFieldName(const char* field, int k) {
  // append, not "[" + ...: GCC 12 at -O3 warns falsely on the latter (-Wrestrict).
  return k == 1 ? std::string(field) : std::string("[").append(std::to_string(k)) + "] " + field;
}

std::string ScalingFieldTables() {
  std::string text = "## Scaling (`zel scale`): configuration records\n\n" + Table(false) +
                     "\n## Scaling: item sets (every entry of the set)\n\n" + Table(true);
  for (const ScaledCard& card : kCards) {
    for (const ScaledSet& set : card.sets) {
      // Sets held once need no note. With the present tables only EN D passes, giving a text for k
      // = 1 to 4.
      if (set.repeats < 2) continue;
      // Leaves a blank line after the table; without it Markdown would read the note as a further
      // table row.
      text += '\n';
      text += std::string(set.szName) + " discipline k (k = 1 to " + std::to_string(set.repeats) +
              ") is held in the fields above: k = 1 under the\nplain name, k = 2 to " +
              std::to_string(set.repeats) + " under \"[k] \" followed by the plain name.\n";
    }
  }
  return text;
}
