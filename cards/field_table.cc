/*
 * Holds a fixed table that gives a label and a kind for each known pair of card and field, and
 * answers lookups against it. FindField strips an ordinal such as "[2] " from the field name, then
 * searches pointers to the table rows, which are sorted on the first call and shared by later
 * ones. The kind in the row found can be passed on to FieldKindName, IsComparableKind or
 * IsMoneyKind, the first two of which read a second, small table. Nothing changes after that first
 * sort, so the functions can be called in any order.
 */
#include "cards/field_table.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Grouped by card, in the cards' alphabetical order; then the fields that
// only some runs write; the project's own name and scenario at the end.
// FindField does not depend on the order.
constexpr FieldInfo kFields[] = {
    {"Area Card", "ArFootingDepth", "Footing depth", FieldKind::kQuantity},
    {"Area Card", "ArPercentOfHandExcavation", "Percent of hand excavation", FieldKind::kPercent},
    {"Area Card", "ArPileType", "Pile type", FieldKind::kText},
    {"Area Card", "ArSeismicZone", "Seismic zone", FieldKind::kCode},
    {"Area Card", "ArSoilType", "Soil type", FieldKind::kText},
    {"Area Card", "ArWindVelocity", "Wind velocity", FieldKind::kQuantity},
    {"CD Card", "CsConstructionContingencyPercent", "Construction contingency percent",
     FieldKind::kPercent},
    {"CD Card", "CsConstructionWorkforceNumber", "Construction workforce number", FieldKind::kCode},
    {"CD Card", "CsDomesticFreightCostPerWeight", "Domestic freight cost per weight",
     FieldKind::kMoneyRate},
    {"CD Card", "CsEngineeringContingencyPercent", "Engineering contingency percent",
     FieldKind::kPercent},
    {"CD Card", "CsEngineeringWorkforceNumber", "Engineering workforce number", FieldKind::kCode},
    {"CD Card", "CsEquipmentRentalCost", "Equipment rental cost", FieldKind::kMoney},
    {"CD Card", "CsFreightCharges", "Freight charges", FieldKind::kMoney},
    {"CD Card", "CsIndirectsLumpSum", "Indirects lump sum", FieldKind::kMoney},
    {"CD Card", "CsMaterialContingencyPercent", "Material contingency percent",
     FieldKind::kPercent},
    {"CD Card", "CsMobilizationDemobilizationCost", "Mobilization and demobilization cost",
     FieldKind::kMoney},
    {"CD Card", "CsOceanFreightCostPerWeight", "Ocean freight cost per weight",
     FieldKind::kMoneyRate},
    {"CD Card", "CsTaxes", "Taxes", FieldKind::kMoney},
    {"CD Card", "CsVendorRepresentativesCost", "Vendor representatives cost", FieldKind::kMoney},
    {"DRWG COUNT Card", "EnHoursPerDrawing", "Hours per drawing", FieldKind::kQuantity},
    {"END Card", "CsEngineeringWorkforceNumber", "Engineering workforce number", FieldKind::kCode},
    {"END Card", "EnEngineeringDiscipline", "Engineering discipline", FieldKind::kText},
    {"END Card", "EnEngineeringDisciplineTotalHours", "Engineering discipline hours",
     FieldKind::kQuantity},
    {"END Card", "EnEngineeringDisciplineWageRate", "Engineering discipline wage rate",
     FieldKind::kMoneyRate},
    {"END Card", "EnEngineeringPhase", "Engineering phase", FieldKind::kCode},
    {"ENP Card", "EnEngineeringCost", "Engineering cost", FieldKind::kMoney},
    {"ENP Card", "EnEngineeringHours", "Engineering hours", FieldKind::kQuantity},
    {"ENP Card", "EnExpensesCost", "Expenses cost", FieldKind::kMoney},
    {"ENP Card", "EnIndirectsCost", "Indirects cost", FieldKind::kMoney},
    {"ENP Card", "EnPayrollBurdenCost", "Payroll burden cost", FieldKind::kMoney},
    {"ER Card", "CsContractorNumber", "Contractor number", FieldKind::kCode},
    {"ER Card", "ErMonthlyRentalRate", "Monthly rental rate", FieldKind::kMoneyRate},
    {"ER Card", "ErRentalActionCode", "Rental action code", FieldKind::kCode},
    {"ER Card", "ErRentalEquipmentNumber", "Rental equipment number", FieldKind::kCode},
    {"ER Card", "ErRentalItemDescription", "Rental item description", FieldKind::kText},
    {"ESCN Card", "GpBulkMaterialEscalationIndex", "Bulk material escalation index",
     FieldKind::kQuantity},
    {"ESCN Card", "GpConstructionLaborEscalationIndex", "Construction labour escalation index",
     FieldKind::kQuantity},
    {"ESCN Card", "GpEngineeringLaborEscalationIndex", "Engineering labour escalation index",
     FieldKind::kQuantity},
    {"ESCN Card", "GpEquipmentEscalationIndex", "Equipment escalation index", FieldKind::kQuantity},
    {"ESCN Card", "GpEscalationBasePeriod", "Escalation base period", FieldKind::kDate},
    {"GCIVIL Card", "GpBackfillMaterialCost", "Backfill material cost", FieldKind::kMoneyRate},
    {"GCIVIL Card", "GpFootingDepth", "Footing depth", FieldKind::kQuantity},
    {"GCIVIL Card", "GpJapanLocationIndex", "Japan location index", FieldKind::kQuantity},
    {"GCIVIL Card", "GpPercentOfHandExcavation", "Percent of hand excavation", FieldKind::kPercent},
    {"GCIVIL Card", "GpPileType", "Pile type", FieldKind::kText},
    {"GCIVIL Card", "GpRebarCost", "Rebar cost", FieldKind::kMoneyRate},
    {"GCIVIL Card", "GpSeismicZone", "Seismic zone", FieldKind::kCode},
    {"GCIVIL Card", "GpSoilType", "Soil type", FieldKind::kText},
    {"GCIVIL Card", "GpTypeAConcreteCost", "Type A concrete cost", FieldKind::kMoneyRate},
    {"GCIVIL Card", "GpTypeBConcreteCost", "Type B concrete cost", FieldKind::kMoneyRate},
    {"GCIVIL Card", "GpTypeCConcreteCost", "Type C concrete cost", FieldKind::kMoneyRate},
    {"GCIVIL Card", "GpTypeDConcreteCost", "Type D concrete cost", FieldKind::kMoneyRate},
    {"GCIVIL Card", "GpWindVelocity", "Wind velocity", FieldKind::kQuantity},
    {"GELEC Card", "GpControlVoltage", "Control voltage", FieldKind::kQuantity},
    {"GELEC Card", "GpControlminimumwireSize", "Control minimum wire size", FieldKind::kWireSize},
    {"GELEC Card", "GpCopperCost", "Copper cost", FieldKind::kMoneyRate},
    {"GELEC Card", "GpHVMaximumwiresize", "HV maximum wire size", FieldKind::kWireSize},
    {"GELEC Card", "GpHVMinimumwiresize", "HV minimum wire size", FieldKind::kWireSize},
    {"GELEC Card", "GpHighVoltage", "High voltage", FieldKind::kQuantity},
    {"GELEC Card", "GpLVMaximumwiresize", "LV maximum wire size", FieldKind::kWireSize},
    {"GELEC Card", "GpLVMinimumwiresize", "LV minimum wire size", FieldKind::kWireSize},
    {"GELEC Card", "GpLightingMinimumwiresize", "Lighting minimum wire size", FieldKind::kWireSize},
    {"GELEC Card", "GpLightingVoltage", "Lighting voltage", FieldKind::kQuantity},
    {"GELEC Card", "GpMVMaximumwiresize", "MV maximum wire size", FieldKind::kWireSize},
    {"GELEC Card", "GpMVMinimumwiresize", "MV minimum wire size", FieldKind::kWireSize},
    {"GELEC Card", "GpMediumVoltage", "Medium voltage", FieldKind::kQuantity},
    {"GELEC Card", "GpPowerSupplyFrequency", "Power supply frequency", FieldKind::kQuantity},
    {"GELEC Card", "GpPrimaryLowVoltage", "Primary low voltage", FieldKind::kQuantity},
    {"GELEC Card", "GpTransmissionVoltage", "Transmission voltage", FieldKind::kQuantity},
    {"GEQUIP Card", "GpHeavyEquipmentLiftingOption", "Heavy equipment lifting option",
     FieldKind::kCode},
    {"GEQUIP Card", "GpVesselDesignCode", "Vessel design code", FieldKind::kCode},
    {"GINSTR Card", "GpDistanceComponentJunctionBox", "Distance from component to junction box",
     FieldKind::kQuantity},
    {"GINSTR Card", "GpDistanceJunctionBoxControlCenter",
     "Distance from junction box to control center", FieldKind::kQuantity},
    {"GINSTR Card", "GpDistanceThermocoupleTransmitter",
     "Distance from thermocouple to transmitter", FieldKind::kQuantity},
    {"GSTEEL Card", "GpSeismicHorizontalAcceleration", "Seismic horizontal acceleration",
     FieldKind::kQuantity},
    {"GSTEEL Card", "GpSteelFabricationCost", "Steel fabrication cost", FieldKind::kMoneyRate},
    {"GSTEEL Card", "GpSteelFinishType", "Steel finish type", FieldKind::kText},
    {"Investment Analysis Specification", "Laboratory Charges", "Laboratory charges",
     FieldKind::kMoney},
    {"Investment Analysis Specification", "Operating Supplies", "Operating supplies",
     FieldKind::kMoney},
    {"M1 Card", "UmDriverPowerInputUnits", "Driver power units", FieldKind::kCode},
    {"M1 Card", "UmWireSizeInputUnits", "Wire-size system", FieldKind::kCode},
    {"Object", "Pressure Vessel Design Code", "Pressure vessel design code", FieldKind::kCode},
    {"Operating Cost Specification", "Electricity", "Electricity cost", FieldKind::kMoneyRate},
    {"Operating Cost Specification", "Fuel", "Fuel cost", FieldKind::kMoneyRate},
    {"Operating Cost Specification", "Instrument Air", "Instrument air cost",
     FieldKind::kMoneyRate},
    {"Operating Cost Specification", "Operator", "Operator wage rate", FieldKind::kMoneyRate},
    {"Operating Cost Specification", "Potable Water", "Potable water cost", FieldKind::kMoneyRate},
    {"Operating Cost Specification", "Supervisor", "Supervisor wage rate", FieldKind::kMoneyRate},
    {"PC CTRL Card", "PcAdvancedControlCostPerIOCount", "Advanced control cost per I/O",
     FieldKind::kMoneyRate},
    {"PC CTRL Card", "PcDistanceOperatorCenter", "Distance to operator center",
     FieldKind::kQuantity},
    {"PC CTRL Card", "PcDistanceToMotorControlCenter", "Distance to motor control center",
     FieldKind::kQuantity},
    {"PC CTRL Card", "PcHardwareCostPerIOCount", "Hardware cost per I/O", FieldKind::kMoneyRate},
    {"PC CTRL Card", "PcSoftwareCostPerIOCount", "Software cost per I/O", FieldKind::kMoneyRate},
    {"PC CTRL Card", "PcSupervisoryControlCostPerIOCount", "Supervisory control cost per I/O",
     FieldKind::kMoneyRate},
    {"PC CTRL Card", "PcTotalControlCenterCost", "Total control center cost", FieldKind::kMoney},
    {"PC OPS Card", "PcDistanceToMotorControlCenter", "Distance to motor control center",
     FieldKind::kQuantity},
    {"PC PLC Card", "PcDistanceIORack", "Distance to I/O rack", FieldKind::kQuantity},
    {"PC PLC Card", "PcDistanceOperatorCenter", "Distance to operator center",
     FieldKind::kQuantity},
    {"PC PLC Card", "PcDistanceToMotorControlCenter", "Distance to motor control center",
     FieldKind::kQuantity},
    {"PC PLC Card", "PcHardwareCostPerIOCount", "Hardware cost per I/O", FieldKind::kMoneyRate},
    {"PC PLC Card", "PcSoftwareCostPerIOCount", "Software cost per I/O", FieldKind::kMoneyRate},
    {"PC PLC Card", "PcSupervisoryControlCostPerIOCount", "Supervisory control cost per I/O",
     FieldKind::kMoneyRate},
    {"PC PLC Card", "PcTotalControlCenterCost", "Total control center cost", FieldKind::kMoney},
    {"PC SPECIAL Card", "PcAdvancedControlCostPerIOCount", "Advanced control cost per I/O",
     FieldKind::kMoneyRate},
    {"PC SPECIAL Card", "PcDistanceOperatorCenter", "Distance to operator center",
     FieldKind::kQuantity},
    {"PC SPECIAL Card", "PcDistanceToMotorControlCenter", "Distance to motor control center",
     FieldKind::kQuantity},
    {"PC SPECIAL Card", "PcHardwareCostPerIOCount", "Hardware cost per I/O", FieldKind::kMoneyRate},
    {"PC SPECIAL Card", "PcSoftwareCostPerIOCount", "Software cost per I/O", FieldKind::kMoneyRate},
    {"PC SPECIAL Card", "PcSupervisoryControlCostPerIOCount", "Supervisory control cost per I/O",
     FieldKind::kMoneyRate},
    {"PC SPECIAL Card", "PcTotalControlCenterCost", "Total control center cost", FieldKind::kMoney},
    {"PD Card", "PdMainSubstationDistanceTransSwitch",
     "Main substation distance to transmission switch", FieldKind::kQuantity},
    {"PD Card", "PdMainSubstationPrimaryVoltage", "Main substation primary voltage",
     FieldKind::kQuantity},
    {"PD Card", "PdMainSubstationRequiredCapacity", "Main substation required capacity",
     FieldKind::kQuantity},
    {"PD Card", "PdTransmissionDistanceSupply", "Transmission supply distance",
     FieldKind::kQuantity},
    {"PD Card", "PdTransmissionPrimaryVoltage", "Transmission primary voltage",
     FieldKind::kQuantity},
    {"PD Card", "PdTransmissionRequiredCapacity", "Transmission required capacity",
     FieldKind::kQuantity},
    {"PD Card", "PdUnitSubstationDistanceTransSwitch",
     "Unit substation distance to transmission switch", FieldKind::kQuantity},
    {"PD Card", "PdUnitSubstationPrimaryVoltage", "Unit substation primary voltage",
     FieldKind::kQuantity},
    {"PD Card", "PdUnitSubstationRequiredCapacity", "Unit substation required capacity",
     FieldKind::kQuantity},
    {"PD Card", "PdUnitSubstationSupplyDistance", "Unit substation supply distance",
     FieldKind::kQuantity},
    {"PS Card", "PsConstructionStartDay", "Construction start day", FieldKind::kDate},
    {"PS Card", "PsConstructionStartMonth", "Construction start month", FieldKind::kDate},
    {"PS Card", "PsConstructionStartYear", "Construction start year", FieldKind::kDate},
    {"PS Card", "PsTotalConstructionWeeks", "Construction duration, weeks", FieldKind::kQuantity},
    {"Product Specification", "Unit Cost", "Unit cost", FieldKind::kMoneyRate},
    {"Raw Material Specification", "Unit Cost", "Unit cost", FieldKind::kMoneyRate},
    {"Standard basis", "Construction Overhead - Cost", "Construction overhead cost",
     FieldKind::kMoney},
    {"Standard basis", "Contingencies - Cost", "Contingencies cost", FieldKind::kMoney},
    {"Standard basis", "Country Symbol", "Country symbol", FieldKind::kCode},
    {"Standard basis", "Currency Conversion Rate", "Currency conversion rate",
     FieldKind::kQuantity},
    {"Standard basis", "Currency Description", "Currency description", FieldKind::kText},
    {"Standard basis", "Currency Name", "Currency name", FieldKind::kText},
    {"Standard basis", "Currency Symbol", "Currency symbol", FieldKind::kCode},
    {"Standard basis", "Domestic - Cost", "Domestic cost", FieldKind::kMoney},
    {"Standard basis", "Engineering Fee - Cost", "Engineering fee", FieldKind::kMoney},
    {"Standard basis", "Field Supervision - Cost", "Field supervision cost", FieldKind::kMoney},
    {"Standard basis", "Royalty, Licensing, and Misc. Special Charges - Item 1 Cost",
     "Royalty, licensing and special charges, item 1", FieldKind::kMoney},
    {"Standard basis", "Royalty, Licensing, and Misc. Special Charges - Item 2 Cost",
     "Royalty, licensing and special charges, item 2", FieldKind::kMoney},
    {"Standard basis", "Royalty, Licensing, and Misc. Special Charges - Item 3 Cost",
     "Royalty, licensing and special charges, item 3", FieldKind::kMoney},
    {"Standard basis", "Royalty, Licensing, and Misc. Special Charges - Item 4 Cost",
     "Royalty, licensing and special charges, item 4", FieldKind::kMoney},
    {"Standard basis", "Taxes & Permits - Cost", "Taxes and permits cost", FieldKind::kMoney},
    {"T Card", "Contingencies - %", "Contingencies, percent", FieldKind::kPercent},
    {"T Card", "Country Symbol", "Country symbol", FieldKind::kCode},
    {"T Card", "Currency Conversion Rate", "Currency conversion rate", FieldKind::kQuantity},
    {"T Card", "Currency Description", "Currency description", FieldKind::kText},
    {"T Card", "Currency Name", "Currency name", FieldKind::kText},
    {"T Card", "Currency Symbol", "Currency symbol", FieldKind::kCode},
    {"T Card", "Job Number", "Job number", FieldKind::kCode},
    {"T Card", "Project Location", "Project location", FieldKind::kText},
    {"Utilities Specification", "Unit Cost", "Unit cost", FieldKind::kMoneyRate},
    {"W1 Card", "CwForemanWagePercentCraftRate", "Foreman wage, percent of craft rate",
     FieldKind::kPercent},
    {"W1 Card", "CwForemanWageRate", "Foreman wage rate", FieldKind::kMoneyRate},
    {"W1 Card", "CwHelperWageRate", "Helper wage rate", FieldKind::kMoneyRate},
    {"W1 Card", "CwIndirects", "Construction indirects", FieldKind::kCode},
    {"W1 Card", "CwNumberShifts", "Number of shifts", FieldKind::kQuantity},
    {"W1 Card", "CwOvertime", "Overtime, percent of hours", FieldKind::kPercent},
    {"W1 Card", "CwOvertimeRatePercentStandard", "Overtime rate, percent of standard",
     FieldKind::kPercent},
    {"W1 Card", "CwProductivityAdjustment", "Productivity adjustment", FieldKind::kPercent},
    {"W1 Card", "CwProductivityPercentAllCrafts", "Productivity of all crafts, percent",
     FieldKind::kPercent},
    {"W1 Card", "CwStandardWorkWeek", "Standard work week", FieldKind::kQuantity},
    {"W1 Card", "CwWageRateAllCrafts", "Wage rate of all crafts", FieldKind::kMoneyRate},
    {"W1 Card", "CwWorkforceNumber", "Workforce number", FieldKind::kCode},
    {"W2 Card", "CwCraftCode", "Craft code", FieldKind::kCode},
    {"W2 Card", "CwCraftWageRate", "Craft wage rate", FieldKind::kMoneyRate},
    {"W2 Card", "CwWorkforceNumber", "Workforce number", FieldKind::kCode},
    {"X4LOC Card", "IxConstructionLocationIndex", "Construction location index",
     FieldKind::kQuantity},
    // Written in some runs only (scaling, engineering relocated, Japan, location indices).
    {"CD Card", "CsCateringAccommodationsCost", "Catering and accommodations cost",
     FieldKind::kMoney},
    {"CD Card", "CsEngineeringLumpSumFee", "Engineering lump-sum fee", FieldKind::kMoney},
    {"CD Card", "CsIndirectsItemized", "Itemized indirects", FieldKind::kMoney},
    {"CD Card", "CsIndirectsTotalCost", "Total indirects cost", FieldKind::kMoney},
    {"CD Card", "CsFringeBenefitsCost", "Fringe benefits cost", FieldKind::kMoney},
    {"CD Card", "CsBurdensCost", "Burdens cost", FieldKind::kMoney},
    {"CD Card", "CsTravelCost", "Travel cost", FieldKind::kMoney},
    {"CD Card", "CsConsumableSmallToolsCost", "Consumables and small tools cost",
     FieldKind::kMoney},
    {"CD Card", "CsScaffoldingCost", "Scaffolding cost", FieldKind::kMoney},
    {"CD Card", "CsFieldServicesCost", "Field services cost", FieldKind::kMoney},
    {"CD Card", "CsTempConstructionUtilitiesCost", "Temporary construction utilities cost",
     FieldKind::kMoney},
    {"CD Card", "CsMiscellaneousExpensesCost", "Miscellaneous expenses cost", FieldKind::kMoney},
    {"CD Card", "CsSpecialIndirectItem1Cost", "Special indirect item 1 cost", FieldKind::kMoney},
    {"CD Card", "CsSpecialIndirectItem2Cost", "Special indirect item 2 cost", FieldKind::kMoney},
    {"ENP Card", "EnExpensesPercentLabor", "Expenses, percent of labour", FieldKind::kPercent},
    {"ENP Card", "EnIndirectsPercentLabor", "Indirects, percent of labour", FieldKind::kPercent},
    {"ENP Card", "EnPayrollBurdenPercentLabor", "Payroll burden, percent of labour",
     FieldKind::kPercent},
    {"GINSTR Card", "GpPipingInstrumentDesignLevel", "Piping and instrument design level",
     FieldKind::kCode},
    {"X4LOC Card", "IxLocationDescription", "Location description", FieldKind::kText},
    {"X4LOC Card", "IxLocationFromCodeOfAccount", "From code of account", FieldKind::kCode},
    {"X4LOC Card", "IxLocationToCodeOfAccount", "To code of account", FieldKind::kCode},
    {"X4LOC Card", "IxBaseLocationIndex", "Base location index", FieldKind::kQuantity},
    {"Project", "project", "Project name", FieldKind::kText},
    {"Project", "scenario", "Scenario name", FieldKind::kText},
};

// Keeps the name and the comparable flag of a kind side by side, since FieldKindName and
// IsComparableKind both scan these rows. IsMoneyKind does not read them, so a new kind of money
// has to be added there as well.
struct KindName {
  FieldKind kind;
  const char* name;
  bool comparable;
};
// Every kind that kFields uses has a row here. A kind added to the enum without one still
// compiles, and the two lookups below then treat it as plain text, with the name "text" and
// comparable false. The order of the rows does not matter while each kind appears once; of two
// rows for the same kind, the first would win.
constexpr KindName kKinds[] = {
    {FieldKind::kMoney, "money", true},         {FieldKind::kMoneyRate, "money rate", true},
    {FieldKind::kQuantity, "quantity", true},   {FieldKind::kPercent, "percent", true},
    {FieldKind::kWireSize, "wire size", false}, {FieldKind::kCode, "code", false},
    {FieldKind::kText, "text", false},          {FieldKind::kDate, "date", false},
};

// "[2] EnEngineeringDisciplineWageRate" is the second field of that name.
std::string_view WithoutOrdinal(std::string_view field) {
  // The shortest possible prefix, "[1] ", has four characters. The size test must stay in front,
  // because front() on an empty view is undefined behaviour. No field name in kFields starts with
  // a bracket, so a plain name leaves here unchanged.
  if (field.size() < 4 || field.front() != '[') return field;
  // Bracket and space are sought together, so "[2]Name" has no match and is returned whole. For
  // "[2] EnEngineeringPhase" close is 2, for "[12] EnEngineeringPhase" it is 3.
  const std::size_t close = field.find("] ");
  // A close of 1 means "[] Name", brackets with no number in them, which does not count as an
  // ordinal. Zero cannot occur, since the first character is known to be an opening bracket.
  if (close == std::string_view::npos || close < 2) return field;
  // Checks the characters strictly between the brackets. A name that merely begins with bracketed
  // text, such as "[kg] Weight", keeps it and is looked up as it stands. The number itself is
  // never computed, so its size cannot overflow anything, and "[007] Name" is stripped just like
  // "[7] Name".
  for (std::size_t i = 1; i < close; ++i) {
    // A plain range test does not depend on the locale and, unlike isdigit, is defined for
    // negative char values too.
    if (field[i] < '0' || field[i] > '9') return field;
  }
  // The 2 skips the closing bracket and the space: with close at 2 the name starts at index 4.
  // Only one prefix goes, so "[1] [2] Name" becomes "[2] Name", and "[2] " alone becomes an empty
  // name, which matches no row. The result is a view of the caller's characters and must not
  // outlive them.
  return field.substr(close + 2);
}

}  // namespace

// Gives the rows in the order in which they are written above, not in the sorted order that
// FindField searches. The span refers to an array with static storage, so callers may keep it for
// as long as the program runs.
std::span<const FieldInfo> FieldTable() { return kFields; }

// A large run lists hundreds of thousands of changes, each looked up: the
// rows sorted by card and field, once, are searched by halves.
std::vector<const FieldInfo*> SortedFields() {
  // Holds pointers instead of copies: sorting then leaves kFields in its written order, and
  // FindField can hand out the address of the table row itself. The pointers refer to kFields and
  // not to this vector, so they stay valid when the vector grows or is moved.
  std::vector<const FieldInfo*> sorted;
  for (const FieldInfo& info : kFields) sorted.push_back(&info);
  // A pair of card and field must stand only once in kFields. Two rows with the same pair would
  // compare as equal, std::sort leaves equal elements in no fixed order, and FindField could then
  // return either of them.
  std::sort(sorted.begin(), sorted.end(), [](const FieldInfo* a, const FieldInfo* b) {
    // The field decides only when the cards are equal, so all rows of a card end up together, even
    // those kFields lists apart: CsBurdensCost, from the group written in some runs only, moves
    // ahead of CsConstructionContingencyPercent. Characters are compared by value, so case counts
    // and GpHVMinimumwiresize comes before GpHighVoltage. The string_view pairs make this a
    // comparison of contents, not of addresses.
    return std::pair<std::string_view, std::string_view>(a->card, a->field) <
           std::pair<std::string_view, std::string_view>(b->card, b->field);
  });
  return sorted;
}

// Returns nullptr when the table has no such pair, so callers must test the result before they
// read the kind. Both names have to match exactly, including case and spaces; only the field may
// carry an ordinal. The card is needed because field names repeat: CwWorkforceNumber stands under
// W1 Card and W2 Card, and Unit Cost under three specifications. The pointer leads into kFields,
// so it stays valid and must not be deleted.
const FieldInfo* FindField(std::string_view card, std::string_view field) {
  // Set up by the first call only. The language makes other threads wait until that is done, and
  // afterwards the vector is const and only read, so parallel lookups need no lock of their own.
  static const std::vector<const FieldInfo*> sorted = SortedFields();
  // For "END Card" with "[2] EnEngineeringDisciplineWageRate" the second half of the key is
  // "EnEngineeringDisciplineWageRate", so repeated fields of that name all lead to the same row.
  // The key only views the arguments and is not kept after the call.
  const std::pair<std::string_view, std::string_view> key(card, WithoutOrdinal(field));
  // Finds the first row that is not less than the key, whether or not it equals it. With fewer
  // than 200 rows this takes about eight comparisons. Asking for "ER Card" and "ErRentalCost", a
  // pair that is not in the table, lands on ErRentalEquipmentNumber, the next row in order.
  const auto found = std::lower_bound(
      sorted.begin(), sorted.end(), key,
      [](const FieldInfo* info, const std::pair<std::string_view, std::string_view>& wanted) {
        // Must order rows exactly as the sort in SortedFields does. The search relies on all rows
        // less than the key standing in front of the others; if only one of the two comparisons
        // changed, for example to ignore case, rows that exist could be missed.
        return std::pair<std::string_view, std::string_view>(info->card, info->field) < wanted;
      });
  // The test for the end comes first because found must not be dereferenced there; a card name
  // that sorts after "X4LOC Card", the last card in order, leads to it. The other two tests turn
  // away a row that is only the key's neighbour. The field is compared with key.second because the
  // argument may still carry its ordinal and would then match no row.
  if (found == sorted.end() || (*found)->card != card || (*found)->field != key.second)
    return nullptr;
  return *found;
}

// Returns a string literal, so the caller can keep the pointer without copying the text and must
// not free it.
const char* FieldKindName(FieldKind kind) {
  for (const KindName& entry : kKinds) {
    if (entry.kind == kind) return entry.name;
  }
  // Reached only by a value that has no row in kKinds. The answer is the same word that kText
  // gives, so the two cannot be told apart by name, but the result is never null and can go
  // straight into formatted output.
  return "text";
}

// True for money, money rate, quantity and percent. ArFootingDepth of the Area Card, a quantity,
// gives true, while ArSoilType, a text, and GpHVMinimumwiresize of the GELEC Card, a wire size,
// give false.
bool IsComparableKind(FieldKind kind) {
  for (const KindName& entry : kKinds) {
    if (entry.kind == kind) return entry.comparable;
  }
  // Agrees with the fallback in FieldKindName: a kind without a row counts as text, and text is
  // not comparable. If one fallback changes, the other should follow.
  return false;
}

// Covers sums and unit rates alike: CsTaxes of the CD Card is kMoney, GpCopperCost of the GELEC
// Card is kMoneyRate. The field's name plays no part, only its kind: CwForemanWagePercentCraftRate
// is a percent and Currency Conversion Rate a quantity, so both give false. The two kinds accepted
// here are also marked comparable in kKinds, so a money kind passes IsComparableKind too.
bool IsMoneyKind(FieldKind kind) {
  return kind == FieldKind::kMoney || kind == FieldKind::kMoneyRate;
}
