/*
 * Checks an in-memory copy of the relocation database against one table of rules, which says for
 * each slot the form and range expected and what happens without it. A check first gathers the
 * rental levels, then takes a location through its list entry, its country data object and the
 * slots in it, and appends findings to a list shared by all steps. Each location's findings are
 * sorted by card before the next location starts. The same table yields the columns of the table
 * view, so a change to a rule or to the order of rules changes both the checks and the columns.
 * The database is only read, and problems are returned as findings.
 */
#include "relocdb/relocdb_check.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

#include "host/quandex.h"
#include "relocdb/database_history.h"
#include "relocdb/relocdb.h"

namespace zel_relocdb {
namespace {

using zu::NamedObject;
using zu::Value;
using zu::ValueKind;

// Object names of the database (written to the store by the installation).
constexpr const char* kRuleSetPrefix = "###___RelocSet_";
constexpr const char* kRuleSetSuffix = "ToRules";
constexpr const char* kRentalLevelObject = "###___ERCard_ConstructionTechnologyLevel";

// This order is also the order of the expanded slot names and of the column blocks in the table
// view.
constexpr const char* kCountryBaseList[] = {"US", "UK", "EU", "JP"};
constexpr const char* kUnitsSystemList[] = {"METRIC", "IP"};

// The cards and services in the order their findings are shown.
constexpr const char* kCardOrder[] = {"location list",
                                      "currency lookup",
                                      "initialisation",
                                      "T",
                                      "GEQUIP",
                                      "GCIVIL",
                                      "GSTEEL",
                                      "GELEC",
                                      "GINSTR",
                                      "AREA",
                                      "X1ESCN",
                                      "ER",
                                      "CD",
                                      "EN P",
                                      "EN D",
                                      "W1",
                                      "W2",
                                      "X4LOC",
                                      "multipliers"};

using K = SlotKind;
using R = SlotRange;
using O = RuleObject;

constexpr const char* kBlank = "the card gets \" \" (one blank) for it";

// What the system reads, and what it does without it. Country data first, in
// the order of a country data object of the shipped database: this order is
// also the column order of the table view.
constexpr SlotRule kRules[] = {
    // clang-format off
    {O::kLocationList, "location list", kLocationSymbolsObject, K::kNumber, R::kAny, nullptr, 0, false,
     "the location has no ZEL code: \"Unable to determine the country code for <name> in "
     "relocation DB\", and a relocation to it uses no country data (the tool refuses it)"},
    {O::kCountryData, "GCIVIL", "CountryName", K::kText, R::kAny, nullptr, 0, false,
     "the civil card's Japan location index is blanked, as for any country but Japan"},
    {O::kCountryData, "currency lookup", "TCard_Currency Name", K::kText, R::kAny, nullptr, 0,
     false, "`zel currency` gives an empty name and exits 1"},
    {O::kCountryData, "currency lookup", "TCard_Currency Symbol", K::kText, R::kAny, nullptr, 0,
     false, "`zel currency` gives an empty symbol and exits 1"},
    {O::kCountryData, "T", "TCard_Project Location", K::kText, R::kAny, nullptr, 0, false, kBlank},
    {O::kCountryData, "T", "TCard_Prepared by", K::kText, R::kAny, nullptr, 0, false, kBlank},
    {O::kCountryData, "T", "TCard_Job Number-Version", K::kNumber, R::kWholeNumber32, nullptr, 0,
     false, "the job number becomes \"0101\""},
    {O::kCountryData, "multipliers", "WCard(Productivity)", K::kNumber, R::kPercent1To1000,
     nullptr, 0, false,
     "`zel multipliers` shows \"Invalid productivity in relocation DB.  Value set to = 1.0.  "
     "Please check productivity after relocation\" and takes 1"},
    {O::kCountryData, "T", "TCard_Currency Name_<CB>", K::kText, R::kAny, nullptr, 0, false,
     kBlank},
    {O::kCountryData, "initialisation", "TCard_Currency Symbol_<CB>", K::kText, R::kAny, nullptr,
     0, false, "the new currency symbol stays empty: the T card and every cost get no currency"},
    {O::kCountryData, "T", "TCard_Currency Description_<CB>", K::kText, R::kAny, nullptr, 0,
     false, kBlank},
    {O::kCountryData, "initialisation", "TCard_GpCurrencyConversionRate_<CB>", K::kNumber,
     R::kPositive, nullptr, 0, false,
     "missing or negative: the rate is taken as 1 (amounts are not converted); 0: \"Unable to "
     "determine EL to PL Currency Exchange Rate;  Value set as 1\", and `zel multipliers` warns "
     "\"Invalid money multiplier in relocation DB.  Value set to = 1.0.  ...\""},
    {O::kCountryData, "initialisation", "CurrencyLeveler_<CB>", K::kNumber, R::kPositive, nullptr,
     0, false,
     "missing: 1; 0: \"Currency leveler CurrencyLeveler_<CB> of <object> is 0;  Value set as "
     "1\"; negative: taken as it is, which makes every levelled wage rate and cost negative"},
    {O::kCountryData, "initialisation", "WCard(Productivity)_<CB>", K::kNumber,
     R::kPercent1To1000, nullptr, 0, false,
     "missing or not positive: the warning \"Unable to determine Plant Location Productivity.  "
     "Value set to 100.0%.\" and 100 percent; `zel multipliers` warns \"Invalid manhour "
     "multiplier in relocation DB.  Value set to = 1.0.  ...\"; a positive value outside 1 to "
     "1000 is taken as it is and scales every man-hour by it"},
    {O::kCountryData, "GCIVIL", "GCIVILCard_GpFootingDepth_<UoM>", K::kNumberWithUnits, R::kAny,
     nullptr, 0, false,
     "the civil card and every area get no footing depth (or one without units)"},
    {O::kCountryData, "GCIVIL", "GCIVILCard_GpTypeBConcreteCost_<UoM>val", K::kNumber, R::kAny,
     nullptr, 0, false, "the concrete cost becomes 0"},
    {O::kCountryData, "GCIVIL", "GSTEELCard_GpRebarCost_<UoM>val", K::kNumber, R::kAny, nullptr, 0,
     false, "the rebar cost becomes 0"},
    {O::kCountryData, "GCIVIL", "GCIVILCard_GpWindVelocity_<UoM>", K::kNumberWithUnits, R::kAny,
     nullptr, 0, false, "the civil card gets no wind velocity (or one without units)"},
    {O::kCountryData, "GCIVIL", "GCIVILCard_GpSoilType", K::kText, R::kAny, nullptr, 0, false,
     "the civil card and every area get \" \" (one blank) for the soil type"},
    {O::kCountryData, "GCIVIL", "GCIVILCard_GpPileType", K::kText, R::kAny, nullptr, 0, false,
     "the civil card and every area get \" \" (one blank) for the pile type"},
    {O::kCountryData, "AREA", "AREACard_ArPercentOfHandExcavation", K::kNumber, R::kAny, nullptr,
     0, false, "the civil card and every area get no hand-excavation percentage"},
    {O::kCountryData, "GSTEEL", "GSTEELCard_GpSteelFinishType", K::kText, R::kAny, nullptr, 0,
     false, kBlank},
    {O::kCountryData, "GSTEEL", "GSTEELCard_GpSeismicHorizontalAcceleration", K::kText, R::kAny,
     nullptr, 0, false, kBlank},
    {O::kCountryData, "GEQUIP", "GEQUIPCard_GpVesselDesignCode", K::kText, R::kAny, nullptr, 0,
     false, "the equipment card and the standard basis get \" \" (one blank) as the design code"},
    {O::kCountryData, "GEQUIP", "GEQUIPCard_GpHeavyEquipmentLiftingOption", K::kText, R::kAny,
     nullptr, 0, false, kBlank},
    {O::kCountryData, "GELEC", "GELECCard_GpPowerSupplyFrequency", K::kText, R::kFrequency,
     nullptr, 0, false,
     "\"Unable to identify voltages for the relocated power supply frequency\": no voltage rule "
     "set is applied, the project keeps its voltages"},
    {O::kCountryData, "GINSTR", "GINSTRCard_GpPipingInstrumentDesignLevel", K::kText, R::kAny,
     nullptr, 0, false, kBlank},
    {O::kCountryData, "ER", "ERCard_ConstructionTechnologyLevel", K::kText, R::kRentalLevel,
     nullptr, 0, false,
     "no rental items: the ER card is deleted and the new one is left empty"},
    {O::kCountryData, "CD", "CDCard_ENGR_CONTBASEDONCONFLEVEL", K::kNumber, R::kAny, nullptr, 0,
     false, "the engineering contingency counts as 0 percent"},
    {O::kCountryData, "CD", "CDCard_MTRLCONSTR_CONTBASEDONCONFLEVEL", K::kNumber, R::kAny, nullptr,
     0, false, "the material and construction contingency counts as 0 percent"},
    {O::kCountryData, "EN P", "EN PCard_EnEngineeringPhase", K::kList, R::kAny, "EN P", 10, true,
     "\"Unable to determine EnEngineeringPhase values from reloc DB\"; without phases the EN P "
     "card is deleted and left empty"},
    {O::kCountryData, "EN P", "EN PCard_EnExpensesPercentLabor", K::kList, R::kAny, "EN P", 10,
     true, "\"Unable to determine EnExpensesPercentLabor values from reloc DB\"; the phases get "
     "\" \" (one blank)"},
    {O::kCountryData, "EN P", "EN PCard_EnPayrollBurdenPercentLabor", K::kList, R::kAny, "EN P",
     10, true, "\"Unable to determine EnPayrollBurdenPercentLabor values from reloc DB\"; the "
     "phases get \" \" (one blank)"},
    {O::kCountryData, "EN P", "EN PCard_EnIndirectsPercentLabor", K::kList, R::kAny, "EN P", 10,
     true, "\"Unable to determine EnIndirectsPercentLabor values from reloc DB\"; the phases get "
     "\" \" (one blank)"},
    {O::kCountryData, "EN D", "EN DCard_EnEngineeringPhase", K::kList, R::kAny, "EN D", 77, true,
     "\"Unable to determine EnEngineeringPhase values from reloc DB\"; without phases the EN D "
     "card is deleted and left empty"},
    {O::kCountryData, "EN D", "EN DCard_EnEngineeringDiscipline", K::kList, R::kAny, "EN D", 77,
     true, "\"Unable to determine EnEngineeringDiscipline values from reloc DB\"; the rows get "
     "\" \" (one blank)"},
    {O::kCountryData, "EN D", "EN DCard_EnEngineeringDisciplineWageRate", K::kNumberList, R::kAny,
     "EN D", 77, true,
     "\"Unable to determine EnEngineeringDisciplineWageRate values from reloc DB\"; the rows get "
     "\" \" (one blank); a rate that is no number is stored unconverted"},
    {O::kCountryData, "W1", "W1Card_CwNumberShifts", K::kNumberText, R::kAny, nullptr, 0, false,
     "the number of shifts becomes 0"},
    {O::kCountryData, "W1", "W1Card_CwProductivityAdjustment", K::kText, R::kAny, nullptr, 0,
     false, kBlank},
    {O::kCountryData, "W1", "WCard(Indirects)", K::kText, R::kAny, nullptr, 0, false,
     "the indirects field becomes \"-\" (only \"est\" gives a blank one)"},
    {O::kCountryData, "W1", "W1Card_CwStandardWorkWeek", K::kText, R::kAny, nullptr, 0, false,
     kBlank},
    {O::kCountryData, "W1", "W1Card_CwOvertime", K::kText, R::kAny, nullptr, 0, false, kBlank},
    {O::kCountryData, "W1", "W1Card_CwOvertimeRatePercentStandard", K::kText, R::kAny, nullptr, 0,
     false, kBlank},
    {O::kCountryData, "W1", "W1Card_CwForemanWagePercentCraftRate", K::kText, R::kAny, nullptr, 0,
     false, kBlank},
    {O::kCountryData, "W1", "W1Card_CwHelperWageRate", K::kNumberText, R::kAny, nullptr, 0, false,
     "the helper wage rate becomes 0"},
    {O::kCountryData, "W2", "W2Card_CwCraftCode", K::kList, R::kAny, "W2", 50, true,
     "\"Unable to determine CwCraftCode values from reloc DB\"; the W2 card gets no crafts"},
    {O::kCountryData, "W2", "W2Card_CwCraftWageRate", K::kNumberList, R::kAny, "W2", 50, false,
     "\"Unable to determine CwCraftWageRate values from reloc DB\"; a craft without a rate is "
     "dropped, and a rate that is no number is stored unlevelled"},
    {O::kCountryData, "X4LOC", "X4 LOCCard_IxLocationDescription", K::kList, R::kAny, "X4LOC", 40,
     false,
     "\"Warning: Unable to determine IxLocationDescription values from relocation database\"; "
     "the ranges get \" \" (one blank)"},
    {O::kCountryData, "X4LOC", "X4 LOCCard_IxLocationFromCodeOfAccount", K::kList, R::kAny,
     "X4LOC", 40, true,
     "\"Warning: Unable to determine IxLocationFromCodeOfAccount values from relocation "
     "database\"; without ranges the location index is left empty"},
    {O::kCountryData, "X4LOC", "X4 LOCCard_IxLocationToCodeOfAccount", K::kList, R::kAny, "X4LOC",
     40, false,
     "\"Warning: Unable to determine IxLocationToCodeOfAccount values from relocation "
     "database\"; the ranges get \" \" (one blank)"},
    {O::kCountryData, "X4LOC", "X4 LOCCard_IxBaseLocationIndex", K::kList, R::kAny, "X4LOC", 40,
     false,
     "\"Unable to determine IxBaseLocationIndex values from relocation database\"; the ranges "
     "get \" \" (one blank)"},
    {O::kCountryData, "X4LOC", "X4 LOCCard_IxConstructionLocationIndex_<CB>", K::kList, R::kAny,
     "X4LOC", 40, false,
     "\"Unable to determine IxConstructionLocationIndex values from relocation database\"; the "
     "ranges get \" \" (one blank)"},
    // The rule sets, by prefix.
    {O::kRuleSet, "GCIVIL", "GCIVILCard_", K::kText, R::kAny, nullptr, 0, false,
     "no rules: the civil card keeps the old site's values"},
    {O::kRuleSet, "GSTEEL", "GSTEELCard_", K::kText, R::kAny, nullptr, 0, false,
     "no rules: the steel card keeps the old site's values"},
    {O::kRuleSet, "GELEC", "GELECCard_VOLT_FREQ50_", K::kText, R::kAny, nullptr, 0, false,
     "no rules: a 50 Hz plant keeps the project's voltages (the primary low voltage still "
     "becomes .415)"},
    {O::kRuleSet, "GELEC", "GELECCard_VOLT_FREQ60_", K::kText, R::kAny, nullptr, 0, false,
     "no rules: a 60 Hz plant keeps the project's voltages"},
    {O::kRuleSet, "AREA", "AREACard_", K::kText, R::kAny, nullptr, 0, false,
     "no rules: the areas keep the old site's values"},
    {O::kRuleSet, "X1ESCN", "X1ESCNCard_Constr_", K::kText, R::kAny, nullptr, 0, false,
     "no rules: the construction escalation indices stay as they are"},
    {O::kRuleSet, "X1ESCN", "X1ESCNCard_Engr_", K::kText, R::kAny, nullptr, 0, false,
     "no rules: the engineering escalation indices stay as they are"},
    {O::kRuleSet, "CD", "CDCard_PL_", K::kText, R::kAny, nullptr, 0, false,
     "no rules: the contractors keep the old site's values"},
    {O::kRuleSet, "W1", "W1Card_", K::kText, R::kAny, nullptr, 0, false,
     "no rules: the new workforce keeps the old site's overrides"},
    // The rental items of each construction technology level.
    {O::kRentalLevels, "ER", "ERCard_ErRentalEquipmentNumber_<L>", K::kList, R::kAny, "ER", 100,
     true, "the level has no rental items: the ER card is left empty"},
    {O::kRentalLevels, "ER", "ERCard_ErRentalItemDescription_<L>", K::kList, R::kAny, "ER", 100,
     false, "the rental items get \" \" (one blank) as their description"},
    // clang-format on
};

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char can hold for letters outside ASCII.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// An empty text is blank too, since all_of holds for an empty range.
bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isspace(c) != 0; });
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Names are compared exactly, letter case included, and the first match counts. The pointer leads
// into database and is valid only while that vector is not changed.
const NamedObject* FindObject(const std::vector<NamedObject>& database, const std::string& name) {
  for (const NamedObject& object : database) {
    if (object.name == name) return &object;
  }
  return nullptr;
}

// As with objects, the first slot of a repeated name is the one that is checked, and nullptr means
// that the slot is absent.
const Value* FindSlot(const NamedObject& object, const std::string& slot) {
  for (const auto& [name, value] : object.slots) {
    if (name == slot) return &value;
  }
  return nullptr;
}

// The number the system reads from a value: a number, or a text in the number
// text form.
std::optional<double> NumberOf(const Value& value) {
  if (value.kind == ValueKind::kNumber) return value.number;
  if (value.kind == ValueKind::kText) {
    if (auto parsed = zu::NumberFromText(value.text)) return parsed->number;
  }
  // Lists, empty values and texts that do not parse have no number. Callers that dereference the
  // result must have ruled these out first.
  return std::nullopt;
}

const char* KindWord(const Value& value) {
  switch (value.kind) {
    case ValueKind::kText:
      return "a text";
    case ValueKind::kNumber:
      // The units are mentioned so that a finding for a slot that needs them makes sense: "a
      // number where a number with units is read".
      return value.units.empty() ? "a number" : "a number with units";
    case ValueKind::kList:
      return "a list";
    case ValueKind::kNone:
      break;
  }
  return "nothing";
}

std::size_t CardRank(const std::string& card) {
  const auto* end = std::end(kCardOrder);
  // The search compares by text, since card is a std::string. A card that is not in the list gets
  // the rank just past the last one, so its findings are sorted to the end.
  return static_cast<std::size_t>(std::find(std::begin(kCardOrder), end, card) -
                                  std::begin(kCardOrder));
}

// Collects findings for one object.
class Findings {
 public:
  // Keeps a reference to out, so the list must outlive this object. Several collectors may append
  // to the same list, each stamping its own location and object on what it adds.
  Findings(std::vector<Finding>& out, std::string location, std::string code, std::string object)
      : out_(out),
        location_(std::move(location)),
        code_(std::move(code)),
        object_(std::move(object)) {}
  void Add(const SlotRule& rule, const std::string& slot, FindingKind kind, std::string detail,
           std::string instead = {}) {
    // An empty instead means that the rule's own text on what the system does without the slot
    // fits the finding.
    out_.push_back({location_, code_, object_, rule.card, slot, kind, std::move(detail),
                    instead.empty() ? rule.instead : std::move(instead)});
  }

 private:
  std::vector<Finding>& out_;
  std::string location_, code_, object_;
};

// The rental levels the rental-level object holds items for.
std::vector<std::string> RentalLevels(const std::vector<NamedObject>& database) {
  // The levels are not listed anywhere but are read off the slot names. The rule name is cut at
  // '<', and what follows that prefix in a slot name is the level:
  // "ERCard_ErRentalEquipmentNumber_A" gives "A". Both rental rules contribute, so a level that
  // has only descriptions is still found, and CheckSlots then reports its missing item numbers.
  std::vector<std::string> levels;
  const NamedObject* object = FindObject(database, kRentalLevelObject);
  if (!object) return levels;
  for (const SlotRule& rule : kRules) {
    if (rule.object != O::kRentalLevels) continue;
    const std::string prefix = std::string(rule.name).substr(0, std::string(rule.name).find('<'));
    for (const auto& [name, value] : object->slots) {
      if (name.rfind(prefix, 0) != 0) continue;
      const std::string level = name.substr(prefix.size());
      // Most levels turn up once per rental rule; each is kept once, in the order first seen.
      if (std::find(levels.begin(), levels.end(), level) == levels.end()) levels.push_back(level);
    }
  }
  return levels;
}

// Checks one slot's value against its rule (the value is there).
void CheckValue(const SlotRule& rule, const std::string& slot, const Value& value,
                const std::vector<std::string>* rental_levels, Findings& findings) {
  // The form is checked first, and a value of another form returns at once. The range checks
  // further down depend on that: they read the number without testing again that there is one.
  switch (rule.kind) {
    case K::kText:
      // Only a list is refused as a text. A number passes, because the range checks for text slots
      // work on its text form.
      if (value.kind == ValueKind::kList) {
        findings.Add(rule, slot, FindingKind::kWrongKind, "a list where a text is read",
                     "the list's text form is taken as the text");
        return;
      }
      if (value.kind == ValueKind::kText && IsBlank(value.text)) {
        findings.Add(rule, slot, FindingKind::kMissing, "blank: counts as missing");
        return;
      }
      break;
    case K::kNumber:
    case K::kNumberText:
      // A text that parses as a number is accepted here, so a slot need not be stored as a number
      // to pass.
      if (!NumberOf(value)) {
        findings.Add(rule, slot, FindingKind::kWrongKind,
                     std::string(KindWord(value)) + " where a number is read" +
                         (value.kind == ValueKind::kText ? " (" + Quoted(value.text) + ")" : ""),
                     std::string("counts as missing: ") + rule.instead);
        return;
      }
      break;
    case K::kNumberWithUnits:
      // Stricter than the plain number case: a text is refused even if it reads like a number with
      // units, and so is a number whose units are empty.
      if (value.kind != ValueKind::kNumber || value.units.empty()) {
        findings.Add(rule, slot, FindingKind::kWrongKind,
                     std::string(KindWord(value)) + " where a number with units is read",
                     "stored in the card as it is, without units");
        return;
      }
      break;
    case K::kList:
    case K::kNumberList: {
      if (value.kind != ValueKind::kList) {
        findings.Add(rule, slot, FindingKind::kWrongKind,
                     std::string(KindWord(value)) + " where a list is read",
                     std::string("counts as missing: ") + rule.instead);
        return;
      }
      const auto& rows = value.list;
      // Does not return, because the rows that are read still deserve their checks. A list of 12
      // phases for the EN P card, which reads 10, gives this finding and then has its first 10
      // rows checked.
      if (static_cast<int>(rows.size()) > rule.max_rows) {
        findings.Add(
            rule, slot, FindingKind::kTooManyRows,
            std::to_string(rows.size()) + " rows; the card reads " + std::to_string(rule.max_rows),
            "the rows past " + std::to_string(rule.max_rows) + " are never read");
      }
      // The checks below look only at rows within the card's limit. A list rule therefore needs a
      // positive max_rows; with 0 no row would be looked at.
      const std::size_t read = std::min<std::size_t>(rows.size(), rule.max_rows);
      if (rule.blank_ends) {
        for (std::size_t i = 0; i < read; ++i) {
          // Only a row of exactly one blank ends the list; an empty row does not.
          if (rows[i] != " ") continue;
          // Trailing blank rows are normal padding and give no finding. "A", " ", "B" is reported
          // at row 2, while "A", "B", " ", " " is not reported.
          const bool more = std::any_of(rows.begin() + i + 1, rows.begin() + read,
                                        [](const std::string& row) { return row != " "; });
          if (more) {
            findings.Add(rule, slot, FindingKind::kListEndsEarly,
                         "row " + std::to_string(i + 1) + " is \" \" (one blank)",
                         "the list ends there: the rows after it are never read");
          }
          // The first blank row decides, since the reading stops there.
          break;
        }
      }
      if (rule.kind == K::kNumberList) {
        for (std::size_t i = 0; i < read; ++i) {
          // A row of one blank stands for no entry and is passed over. The loop does not stop at
          // it, so rows behind it are checked as well.
          if (rows[i] == " " || zu::NumberFromText(rows[i])) continue;
          findings.Add(rule, slot, FindingKind::kWrongKind,
                       "row " + std::to_string(i + 1) + " " + Quoted(rows[i]) + " is no number",
                       "the row is stored as it is, not converted to the new currency");
        }
      }
      break;
    }
  }

  // Reached only by values of the expected form. The numeric ranges dereference NumberOf, so a
  // rule may use them only with the kinds kNumber and kNumberText, which guarantee a number above.
  switch (rule.range) {
    case R::kAny:
      break;
    case R::kPositive:
    case R::kPercent1To1000: {
      const double number = *NumberOf(value);
      const bool positive_only = rule.range == R::kPositive;
      // Written as a negated test so that a NaN, for which every comparison is false, counts as
      // out of range. Percentages are expected as 85, not as 0.85: the latter is reported.
      const bool bad = positive_only ? !(number > 0) : !(number >= 1 && number <= 1000);
      if (bad) {
        findings.Add(rule, slot, FindingKind::kOutOfRange,
                     zu::NumberToText(number) +
                         (positive_only ? " is not positive" : " is outside 1 to 1000 percent"));
      }
      break;
    }
    case R::kFrequency: {
      const std::string text = zu::ValueToText(value);
      // Only the leading digits count, so "50 Hz" passes as 50. A text without leading digits
      // gives 0 and is reported.
      const long frequency = std::strtol(text.c_str(), nullptr, 10);
      if (frequency != 50 && frequency != 60) {
        findings.Add(rule, slot, FindingKind::kOutOfRange,
                     Quoted(text) + " is not a frequency of 50 or 60 Hz");
      }
      break;
    }
    case R::kWholeNumber32: {
      const double number = *NumberOf(value);
      // The limits lie one past the 32-bit range to leave room for a fraction: 2147483647.5
      // passes, 2147483648 does not. A NaN fails both comparisons and is reported.
      if (!(number > -2147483649.0 && number < 2147483648.0)) {
        findings.Add(rule, slot, FindingKind::kOutOfRange,
                     zu::NumberToText(number) + " does not fit a 32-bit whole number");
      }
      break;
    }
    case R::kRentalLevel: {
      // Without the rental-level object no level has items: that is the
      // object's finding, not each location's.
      if (!rental_levels) break;
      const std::string level = zu::ValueToText(value);
      // The level must equal the ending of a slot name exactly, letter case included.
      if (std::find(rental_levels->begin(), rental_levels->end(), level) == rental_levels->end()) {
        findings.Add(
            rule, slot, FindingKind::kOutOfRange,
            "the level " + Quoted(level) + " has no rental items in " + Quoted(kRentalLevelObject));
      }
      break;
    }
  }
}

// Checks the slots of object that the rules of one kind of object stand for.
void CheckSlots(const NamedObject& object, RuleObject which, const std::vector<std::string>& levels,
                const std::vector<std::string>* rental_levels, Findings& findings) {
  // Lengths of the lists read together: group (and the placeholder's value) ->
  // the first list's slot and length.
  std::map<std::string, std::pair<std::string, std::size_t>> first_of_group;
  for (const SlotRule& rule : kRules) {
    if (rule.object != which) continue;
    const std::string pattern = rule.name;
    // For a name with "<L>" the result holds one slot per level in the order of levels, so
    // names[i] belongs to levels[i]. The group key below relies on this.
    const std::vector<std::string> names = ExpandName(pattern, levels);
    const bool per_level = pattern.find("<L>") != std::string::npos;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string& slot = names[i];
      const Value* value = FindSlot(object, slot);
      if (!value) {
        findings.Add(rule, slot, FindingKind::kMissing, "not there");
        continue;
      }
      CheckValue(rule, slot, *value, rental_levels, findings);
      // Only real lists are compared. A missing companion or one of another form already has its
      // own finding, and a length mismatch on top would add nothing.
      if (!rule.companions || value->kind != ValueKind::kList) continue;
      // "<CB>" lists go with the group's plain lists; "<L>" lists with their level.
      const std::string group =
          std::string(rule.companions) + (per_level ? "/" + levels[i] : std::string());
      // The first list of a group sets the length, and each later one is measured against it. With
      // 12 rows in W2Card_CwCraftCode and 11 in W2Card_CwCraftWageRate, the rates get "11 rows
      // against 12 of W2Card_CwCraftCode". Full lengths are compared, including rows past the
      // card's limit.
      auto [it, first] = first_of_group.try_emplace(group, slot, value->list.size());
      if (!first && it->second.second != value->list.size()) {
        findings.Add(rule, slot, FindingKind::kListLength,
                     std::to_string(value->list.size()) + " rows against " +
                         std::to_string(it->second.second) + " of " + it->second.first,
                     "the rows are read side by side: the missing ones read \" \" (one blank), "
                     "the extra ones are never read");
      }
    }
  }
}

void SortByCard(std::vector<Finding>& findings, std::size_t from) {
  // Only the findings from index from onwards are sorted, so those of earlier locations stay in
  // place. The stable sort keeps findings of one card in the order in which the rules produced
  // them.
  std::stable_sort(
      findings.begin() + static_cast<std::ptrdiff_t>(from), findings.end(),
      [](const Finding& a, const Finding& b) { return CardRank(a.card) < CardRank(b.card); });
}

const SlotRule& LocationListRule() {
  for (const SlotRule& rule : kRules) {
    if (rule.object == O::kLocationList) return rule;
  }
  // Satisfies the reference return when the loop finds nothing. The location list rule is the
  // first entry of the table, so the loop returns it straight away.
  return kRules[0];
}

// Checks go from the list entry to the data behind it and stop where the next step has nothing to
// work on: without a code there is no object name, and without the object there are no slots.
// Every exit sorts what was added for this location, so a new early return has to do the same.
void CheckLocationInto(const std::vector<NamedObject>& database, const ListedLocation& location,
                       const std::vector<std::string>* rental_levels, std::vector<Finding>& out) {
  const std::size_t from = out.size();
  const SlotRule& list_rule = LocationListRule();
  Findings listing(out, location.name, location.code, kLocationSymbolsObject);
  // This finding does not end the check: the code and the country data are still examined, so one
  // run shows everything about the location.
  if (location.name != Upper(location.name)) {
    listing.Add(list_rule, location.name, FindingKind::kNotFound,
                "the name is not in upper case, and the lookups upper-case the name they look for",
                "the location is never found: \"Unable to determine the country code for " +
                    Upper(location.name) + " in relocation DB\"");
  }
  // The code is empty when the stored value is no number or its whole part does not fit an int.
  if (location.code.empty()) {
    listing.Add(list_rule, location.name, FindingKind::kWrongKind,
                "the code " + Quoted(location.stored) + " is no number");
    SortByCard(out, from);
    return;
  }
  const double number = std::strtod(location.stored.c_str(), nullptr);
  // A fractional or negative code is reported, but the check goes on with the cut code, as the
  // lookups do. A stored 24.5 gives this finding, and then the country data object of code 24 is
  // checked.
  if (number < 0 || std::trunc(number) != number) {
    listing.Add(list_rule, location.name, FindingKind::kOutOfRange,
                "the code " + location.stored +
                    " is not a whole number from 0 up: the wire-size rules (gauge sizes at 24 to "
                    "29, 44 and 53 to 89) do not know it",
                "the system cuts it to " + location.code + " and sizes wires as for that code");
  }
  const std::string object_name = CountryDataName(location.code);
  const NamedObject* data = FindObject(database, object_name);
  if (!data) {
    // The retain entry of the list is allowed to have no country data object of its own, so its
    // absence is not reported.
    if (!IsRetainSentinel(location.name)) {
      Findings findings(out, location.name, location.code, object_name);
      // Filed under the location list rule with an empty slot, because the finding concerns the
      // whole object and not one of its slots.
      findings.Add(list_rule, "", FindingKind::kMissing,
                   "the location is listed without its country data object",
                   "a relocation to it gets a blank currency, zero wage rates and every other "
                   "default of this list (the tool refuses the location)");
    }
    SortByCard(out, from);
    return;
  }
  Findings findings(out, location.name, location.code, object_name);
  // The levels are left empty because no country data slot name contains "<L>"; a rule that did
  // would expand to no names and go unchecked. The rental levels are still passed for the check of
  // the location's own level.
  CheckSlots(*data, O::kCountryData, {}, rental_levels, findings);
  SortByCard(out, from);
}

}  // namespace

// The views refer to constant tables that live as long as the program, so callers may keep them,
// along with pointers to single rules.
std::span<const SlotRule> SlotRules() { return kRules; }
std::span<const char* const> CountryBases() { return kCountryBaseList; }
std::span<const char* const> UnitsSystems() { return kUnitsSystemList; }

// "TCard_Currency Name_<CB>" becomes four names ending in US, UK, EU and JP, and a name without a
// placeholder comes back alone. With "<L>" and no levels the result is empty, so a loop over it
// does nothing.
std::vector<std::string> ExpandName(const std::string& name,
                                    const std::vector<std::string>& levels) {
  struct Placeholder {
    const char* text;
    std::vector<std::string> values;
  };
  const Placeholder placeholders[] = {
      {"<CB>", {std::begin(kCountryBaseList), std::end(kCountryBaseList)}},
      {"<UoM>", {std::begin(kUnitsSystemList), std::end(kUnitsSystemList)}},
      {"<L>", levels},
  };
  // The first placeholder found is expanded and the function returns, so a rule name may hold only
  // one. A second would stay in the slot name as literal text.
  for (const Placeholder& placeholder : placeholders) {
    const std::size_t at = name.find(placeholder.text);
    if (at == std::string::npos) continue;
    std::vector<std::string> names;
    for (const std::string& value : placeholder.values) {
      names.push_back(name.substr(0, at) + value +
                      name.substr(at + std::string(placeholder.text).size()));
    }
    return names;
  }
  return {name};
}

// The columns follow the order of the country data rules, except in runs of neighbouring "<CB>"
// rules, which are turned round to go base by base. The run from TCard_Currency Name_<CB> to
// WCard(Productivity)_<CB> has six rules and gives six columns for US, then six for UK, EU and JP,
// 24 in all. Putting another kind of rule inside such a run would split it and move columns.
std::vector<std::string> CountryDataColumns() {
  std::vector<std::string> columns;
  const std::span<const SlotRule> rules = kRules;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (rules[i].object != O::kCountryData) continue;
    // A run of per-country-base slots keeps the slots of one base together,
    // as a country data object holds them.
    std::size_t end = i;
    while (end < rules.size() && rules[end].object == O::kCountryData &&
           std::string(rules[end].name).find("<CB>") != std::string::npos) {
      ++end;
    }
    // The run is empty when rule i has no "<CB>". Its name is then expanded on the spot, which
    // puts METRIC before IP for a "<UoM>" slot.
    if (end == i) {
      for (std::string& name : ExpandName(rules[i].name)) columns.push_back(std::move(name));
      continue;
    }
    for (const char* base : kCountryBaseList) {
      for (std::size_t j = i; j < end; ++j) {
        std::string name = rules[j].name;
        // The placeholder is certain to be found, since the loop above let only names that contain
        // it into the run. The 4 is its length.
        name.replace(name.find("<CB>"), 4, base);
        columns.push_back(std::move(name));
      }
    }
    // The loop adds one itself, so i is left on the last rule of the run; setting it to end would
    // skip the rule that follows.
    i = end - 1;
  }
  return columns;
}

// Finds the rule behind a concrete slot name by expanding each pattern: "CurrencyLeveler_EU" leads
// to the rule CurrencyLeveler_<CB>. The comparison is exact, and nullptr means that no country
// data rule covers the name.
const SlotRule* CountryDataRule(const std::string& column) {
  for (const SlotRule& rule : kRules) {
    if (rule.object != O::kCountryData) continue;
    for (const std::string& name : ExpandName(rule.name)) {
      if (name == column) return &rule;
    }
  }
  return nullptr;
}

const char* FindingKindName(FindingKind kind) {
  switch (kind) {
    case FindingKind::kMissing:
      return "missing";
    case FindingKind::kWrongKind:
      return "wrong kind";
    case FindingKind::kListLength:
      return "list length";
    case FindingKind::kTooManyRows:
      return "too many rows";
    case FindingKind::kListEndsEarly:
      return "list ends early";
    case FindingKind::kOutOfRange:
      return "out of range";
    case FindingKind::kNotFound:
      return "not found";
    case FindingKind::kOutOfDate:
      return "out of date";
  }
  // Reached only by a value without a case above, so a new finding kind needs its own case or it
  // will show as an empty name.
  return "";
}

std::string ZelCodeText(const Value& stored) {
  const std::optional<double> number = NumberOf(stored);
  if (!number || !std::isfinite(*number) || *number >= 2147483648.0 || *number <= -2147483649.0) {
    return "";
  }
  return std::to_string(static_cast<int>(*number));  // the fraction is cut off
}

// The code is upper-cased just as ZEL_RelocDB_GetCountryDataName does it, and FindObject then
// needs the exact name.
std::string CountryDataName(const std::string& code) { return kCountryDataPrefix + Upper(code); }

// Both sides are upper-cased, so the spelling of either does not matter.
bool IsRetainSentinel(const std::string& name) { return Upper(name) == Upper(kRetainSentinel); }

// Keeps the order of the location list and drops nothing: an entry without a usable code stays in,
// with an empty code and its stored text for the message. Without the list object the result is
// empty.
std::vector<ListedLocation> ListedLocations(const std::vector<NamedObject>& database) {
  std::vector<ListedLocation> locations;
  if (const NamedObject* list = FindObject(database, kLocationSymbolsObject)) {
    for (const auto& [name, value] : list->slots)
      locations.push_back({name, ZelCodeText(value), zu::ValueToText(value)});
  }
  return locations;
}

std::vector<Finding> CheckLocation(const std::vector<NamedObject>& database,
                                   const ListedLocation& location) {
  std::vector<Finding> out;
  const std::vector<std::string> rental_levels = RentalLevels(database);
  // An absent rental-level object is passed as nullptr, which is not the same as an empty set of
  // levels. With nullptr the location's level is not judged at all; with an empty set every level
  // is reported as having no items.
  CheckLocationInto(database, location,
                    FindObject(database, kRentalLevelObject) ? &rental_levels : nullptr, out);
  return out;
}

std::vector<Finding> CheckDatabase(const std::vector<NamedObject>& database) {
  std::vector<Finding> out;
  // Gathered once here and shared by all locations, since it means a pass over every slot of the
  // rental-level object.
  const std::vector<std::string> rental_levels = RentalLevels(database);
  // Does not end the check. The loop over locations then has nothing to do, but the rule sets and
  // the rental levels are still examined.
  if (!FindObject(database, kLocationSymbolsObject)) {
    Findings findings(out, "", "", kLocationSymbolsObject);
    findings.Add(LocationListRule(), "", FindingKind::kMissing, "the location list is not there",
                 "no location can be chosen: every code lookup fails");
  }
  const NamedObject* levels = FindObject(database, kRentalLevelObject);
  // Two names with the same code share one country data object, which is then checked and reported
  // under each name.
  for (const ListedLocation& location : ListedLocations(database))
    CheckLocationInto(database, location, levels ? &rental_levels : nullptr, out);

  for (const SlotRule& rule : kRules) {
    if (rule.object != O::kRuleSet) continue;
    // The rule's name sits in the middle of the object name: "W1Card_" gives
    // "###___RelocSet_W1Card_ToRules".
    const std::string name = std::string(kRuleSetPrefix) + rule.name + kRuleSetSuffix;
    Findings findings(out, "", "", name);
    const NamedObject* rule_set = FindObject(database, name);
    if (!rule_set) {
      findings.Add(rule, "", FindingKind::kMissing, "the rule set is not there");
      continue;
    }
    // The slots of a rule set are not known in advance, so all that are there are checked, and
    // only for being a list.
    for (const auto& [slot, value] : rule_set->slots) {
      if (value.kind == ValueKind::kList) {
        findings.Add(rule, slot, FindingKind::kWrongKind, "a list where a rule's text is read",
                     "the field receives the list's text form");
      }
    }
  }

  Findings rental(out, "", "", kRentalLevelObject);
  for (const SlotRule& rule : kRules) {
    if (rule.object != O::kRentalLevels) continue;
    if (!levels) {
      rental.Add(rule, "", FindingKind::kMissing, "the rental-level object is not there",
                 std::string("the message box \"Invalid Object: ") + kRentalLevelObject +
                     "\"; the ER card is deleted and not rebuilt");
    }
    // The loop serves to find one rental rule to file the missing object under. Without this break
    // the same object would be reported once per rental rule.
    break;
  }
  // Here the levels fill in the "<L>" of the slot names, so each level must have both its item
  // numbers and its descriptions, in equal length. An object in which no level was found expands
  // to no names and gives no finding.
  if (levels) CheckSlots(*levels, O::kRentalLevels, rental_levels, &rental_levels, rental);
  // Runs last and adds its findings at the end, after the sorted blocks, so they do not stand next
  // to the other findings of their location.
  CheckRateDates(database, UtcNow(), out);
  return out;
}

// Takes the current time as a parameter, so a caller can check against a moment of its own
// choosing. New findings are appended and existing ones stay untouched.
void CheckRateDates(const std::vector<NamedObject>& database, const std::string& now,
                    std::vector<Finding>& out) {
  const std::map<RateKey, RateStamp> stamps = RateStamps(ReadHistory(database));
  for (const ListedLocation& location : ListedLocations(database)) {
    // Without a code there is no object name to look up stamps for; CheckLocationInto reports such
    // an entry.
    if (location.code.empty()) continue;
    const std::string object = CountryDataName(location.code);
    Findings findings(out, location.name, location.code, object);
    // The empty slot sorts before every other, so the search lands on the first stamp of this
    // object, and the loop runs until the object changes. This needs RateKey to be ordered by
    // object first and by slot second.
    for (auto it = stamps.lower_bound({object, ""});
         it != stamps.end() && it->first.object == object; ++it) {
      const std::optional<long> days = DaysBetween(it->second.when, now);
      // A stamp whose age cannot be worked out is passed over, and an age of exactly kRateDays
      // days is still accepted.
      if (!days || *days <= kRateDays) continue;
      const SlotRule* rule = CountryDataRule(it->first.slot);
      // The history may hold a slot that no country data rule covers. There is then no card to
      // file it under, and the stamp is skipped.
      if (!rule) continue;
      // Only the first ten characters of the time stamp are shown, and the source is named only
      // when the stamp has one.
      findings.Add(*rule, it->first.slot, FindingKind::kOutOfDate,
                   "set on " + it->second.when.substr(0, 10) + " by " + it->second.who +
                       (it->second.source.empty() ? "" : " from " + it->second.source) + ", " +
                       std::to_string(*days) + " days ago",
                   "the rate is used as it is");
    }
  }
}

}  // namespace zel_relocdb
