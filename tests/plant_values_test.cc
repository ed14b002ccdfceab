// The plant location's values and the factors derived at initialisation:
// currency rates, levelers, man-hour multiplier, supply frequencies, voltages
// and wire-size units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relocdb/currency_rates.h"
#include "relocdb/wire_size_units.h"
#include "support/relocation_fixture.h"

namespace zel_test {
namespace {

using PlantValuesTest = RelocationFixture;

// Compared as a whole string, so the two blanks after the semicolon count.
const char* const kExchangeRateMessage =
    "Unable to determine EL to PL Currency Exchange Rate;  Value set as 1";
// The recorded call as dumped JSON text. The comparison is of text, so the order of the keys, the
// title and the style must match as well as the message.
const char* const kProductivityBox =
    R"({"call":"MessageBoxA","text":"Unable to determine Plant Location Productivity.  Value set to 100.0%.","title":"Relocation","style":"warning"})";

// The project's stored rate of 4.0 and the two countries' rates of 2.0 and 0.5 all differ, so a
// quotient taken the wrong way round shows. Edits to the project or the database come before
// Import, which writes the stores the relocation opens.
TEST_F(PlantValuesTest, BothLocationsRelocated) {
  project_["records"]["2326"]["Currency Conversion Rate"] = 4.0;
  Import();
  QUANDEX request = Request("GERMANY", "FRANCE");
  Relocation zel(Project(), &request);
  EXPECT_EQ(zel.context.factors.PLCEX_wrtoCB, 2.0);
  EXPECT_EQ(zel.context.factors.ELCEX_wrtoCB, 0.5);
  // Plant rate over engineering rate: 2.0 / 0.5 = 4.0. The next factor divides by the project's
  // own rate instead: 2.0 / 4.0 = 0.5.
  EXPECT_EQ(zel.context.factors.ConvRatePLCUperELCU, 4.0);
  EXPECT_EQ(zel.context.factors.ConvRatePLCUperILCU, 0.5);
  EXPECT_EQ(zel.context.factors.plantCurrencyLeveler, 2.0);
  EXPECT_EQ(zel.context.factors.engrCurrencyLeveler, 1.0);
  EXPECT_EQ(zel.context.factors.plantProductivity, 80.0);
  // The project's productivity counts as 100 here, over the plant's 80: a multiplier of 1.25.
  EXPECT_EQ(zel.context.factors.constrManHourMultiplier, 100 / 80.0);
  EXPECT_STREQ(zel.context.basis.newCountryBase, "US");
  EXPECT_STREQ(zel.context.basis.newCurrencySymbol, "EUR");
  EXPECT_STREQ(zel.context.plantValues.soilType, "SOFT CLAY");
  EXPECT_STREQ(zel.context.plantValues.pileType, " ");  // "None" counts as no pile
  double depth = 0;
  char units[16] = {};
  // Gives 1 on success and fills both the number and the units, which is why the size of the
  // buffer is passed.
  EXPECT_EQ(zel.context.plantValues.footingDepth->GetValue(depth, units, sizeof units), 1);
  EXPECT_EQ(depth, 4.5);
  EXPECT_STREQ(units, "FT");
  EXPECT_STREQ(zel.context.plantValues.plantFrequency, "50");  // leading integer of "50 Hz"
  EXPECT_STREQ(zel.context.plantValues.projectFrequency, "60");
  EXPECT_GT(zel.context.plantSlotNames->GetLength(), 0);
  EXPECT_TRUE(host_.Messages().empty());
}

// With no plant location requested, the plant side is neutral: levelers, productivity and the rate
// against the project's currency stay 1. The engineering side is still relocated, so the plant's
// own rate is needed for the factor between the two.
TEST_F(PlantValuesTest, RetainedPlantKeepsUnitFactorsButReadsItsOwnRate) {
  relocdb_["objects"]["$$$___Country Data - 66"]["TCard_GpCurrencyConversionRate_US"] = 1.25;
  // Set so that reading it would show: the plant leveler below must stay 1.0, not become 3.0.
  relocdb_["objects"]["$$$___Country Data - 66"]["CurrencyLeveler_US"] = 3.0;
  Import();
  QUANDEX request = Request(nullptr, "GERMANY");
  std::snprintf(request.szProjCountrySymbol, sizeof request.szProjCountrySymbol, "US");
  Relocation zel(Project(), &request);
  EXPECT_EQ(zel.context.factors.PLCEX_wrtoCB, 1.25);  // for the project's own code, 66
  EXPECT_EQ(zel.context.factors.ConvRatePLCUperILCU, 1.0);
  // The retained plant's 1.25 over Germany's 2.0, which is 0.625.
  EXPECT_EQ(zel.context.factors.ConvRatePLCUperELCU, 1.25 / 2.0);
  EXPECT_EQ(zel.context.factors.plantCurrencyLeveler, 1.0);
  EXPECT_EQ(zel.context.factors.engrCurrencyLeveler, 2.0);
  EXPECT_EQ(zel.context.factors.constrManHourMultiplier, 1.0);
  EXPECT_EQ(zel.context.factors.plantProductivity, 1.0);
  EXPECT_STREQ(zel.context.basis.newCurrencySymbol, "USD");  // the project's own
}

// The plant's rate is 2.0 throughout. An engineering rate of 0 is kept as 0 but cannot be divided
// by, so the factor becomes 1 with a message. A negative rate is replaced by 1 without a message,
// giving 2.0 / 1.0 = 2.0. A small positive rate is used as it is: 2.0 / 0.25 = 8.0.
TEST_F(PlantValuesTest, StoredRatesZeroOrNegative) {
  struct Case {
    double engineeringRate;
    double elcex;
    double plcuPerElcu;
    bool message;
  } cases[] = {{0.0, 0.0, 1.0, true}, {-3.0, 1.0, 2.0, false}, {0.25, 0.25, 8.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engineeringRate);
    Restart();
    relocdb_["objects"]["$$$___Country Data - 37"]["TCard_GpCurrencyConversionRate_US"] =
        c.engineeringRate;
    Import();
    // Cleared after Import, so that the list compared below holds just what the constructor
    // reports.
    host_.Clear();
    QUANDEX request = Request("GERMANY", "FRANCE");
    Relocation zel(Project(), &request);
    EXPECT_EQ(zel.context.factors.ELCEX_wrtoCB, c.elcex);
    EXPECT_EQ(zel.context.factors.ConvRatePLCUperELCU, c.plcuPerElcu);
    EXPECT_EQ(host_.Messages(), c.message ? std::vector<std::string>{kExchangeRateMessage}
                                          : std::vector<std::string>{});
  }
}

// A leveler of 0 would divide every amount by zero: it counts as missing.
TEST_F(PlantValuesTest, LevelerOfZeroCountsAsOne) {
  // Codes 36 and 37 are Germany and France, so one location holds the zero and the other a
  // negative value.
  relocdb_["objects"]["$$$___Country Data - 36"]["CurrencyLeveler_US"] = 0.0;
  relocdb_["objects"]["$$$___Country Data - 37"]["CurrencyLeveler_US"] = -2.0;
  Import();
  QUANDEX request = Request("GERMANY", "FRANCE");
  Relocation plantZero(Project(), &request);
  EXPECT_EQ(plantZero.context.factors.plantCurrencyLeveler, 1.0);
  EXPECT_EQ(plantZero.context.factors.engrCurrencyLeveler, -2.0);  // taken whatever its sign
  EXPECT_EQ(host_.Messages(),
            std::vector<std::string>{
                "Currency leveler CurrencyLeveler_US of $$$___Country Data - 36 is 0;  Value set "
                "as 1"});

  // The same data with the roles exchanged: the zero now falls on the engineering side and must be
  // replaced and reported once there too. The first relocation's message has to go before the
  // count.
  host_.Clear();
  QUANDEX swapped = Request("FRANCE", "GERMANY");
  Relocation engineeringZero(Project(), &swapped);
  EXPECT_EQ(engineeringZero.context.factors.plantCurrencyLeveler, -2.0);
  EXPECT_EQ(engineeringZero.context.factors.engrCurrencyLeveler, 1.0);
  EXPECT_EQ(host_.Messages().size(), 1u);
}

// The helper returns 1 and writes the leveler when it finds one. Without an object, or for a base
// that has no leveler, it returns 0 and leaves the caller's variable alone, so a caller must set
// its default beforehand.
TEST_F(PlantValuesTest, LevelerHelperLeavesMissingValues) {
  Import();
  // A value that is neither a likely default nor the stored 1.0, so that any write shows.
  double leveler = 7;
  EXPECT_EQ(ZEL_RelocDB_GetCurrencyLeveler(nullptr, "US", leveler), 0);
  EXPECT_EQ(leveler, 7.0);
  CzuGenericObject france(0, (tmp_ / "ZEL").c_str(), "$$$___Country Data - 37");
  EXPECT_EQ(ZEL_RelocDB_GetCurrencyLeveler(&france, "EU", leveler), 0);
  EXPECT_EQ(leveler, 7.0);
  EXPECT_EQ(ZEL_RelocDB_GetCurrencyLeveler(&france, "US", leveler), 1);
  EXPECT_EQ(leveler, 1.0);
}

// Entries are taken in order and the first whose workforce number is "1" or missing decides. The
// number is compared as text, so " 1" does not match. If none matches, or the chosen entry has no
// productivity, 100 is used; a later entry is not consulted, which is why the 60 in the fifth case
// has no effect.
TEST_F(PlantValuesTest, ManHourMultiplierSearchesForWorkforceOne) {
  // A null argument leaves the field out altogether, which is how a missing value is made here, as
  // opposed to an empty one.
  auto entry = [](ordered_json workforce, ordered_json productivity) {
    ordered_json fields = ordered_json::object();
    if (!workforce.is_null()) fields["CwWorkforceNumber"] = workforce;
    if (!productivity.is_null()) fields["CwProductivityPercentAllCrafts"] = productivity;
    return fields;
  };
  struct Case {
    const char* name;
    std::vector<ordered_json> entries;
    double projectProductivity;
  } cases[] = {
      {"second entry is workforce 1", {entry("2", 90.0), entry("1", 120.0)}, 120},
      {"unnumbered first entry is taken", {entry(nullptr, 70.0), entry("1", 120.0)}, 70},
      {"no workforce 1", {entry("2", 90.0), entry(" 1", 95.0)}, 100},
      // A value that begins with a line feed is a missing value.
      {"line feed first is no number", {entry("\n2", 65.0), entry("1", 120.0)}, 65},
      {"workforce 1 without productivity", {entry("1", nullptr), entry(nullptr, 60.0)}, 100},
      {"no entries", {}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    ordered_json items = ordered_json::array();
    int n = 0;
    for (const ordered_json& fields : c.entries) {
      items.push_back({{"name", "Item " + std::to_string(++n)}, {"fields", fields}});
    }
    // Replaces the whole item set, so no entry of the sample project can be the one found.
    project_["itemsets"]["2307"] = items;
    Import();
    QUANDEX request = Request("GERMANY", nullptr);
    Relocation zel(Project(), &request);
    // Project productivity over Germany's 80: the first case gives 120 / 80 = 1.5, the second 70 /
    // 80 = 0.875.
    EXPECT_DOUBLE_EQ(zel.context.factors.constrManHourMultiplier, c.projectProductivity / 80.0);
  }
}

// A relocated plant without a usable productivity counts as 100, so with the project's own 100 the
// multiplier is 100 / 100 = 1. This differs from a retained plant, whose productivity stays 1.0.
TEST_F(PlantValuesTest, PlantProductivityMissingOrNotPositive) {
  for (ordered_json stored : {ordered_json(nullptr), ordered_json(0.0), ordered_json(-10.0)}) {
    SCOPED_TRACE(stored.dump());
    Restart();
    auto& germany = relocdb_["objects"]["$$$___Country Data - 36"];
    // Erased in every pass; the null case then leaves the key out, so it tests a missing value and
    // not a stored null.
    germany.erase("WCard(Productivity)_US");
    if (!stored.is_null()) germany["WCard(Productivity)_US"] = stored;
    Import();
    host_.Clear();
    QUANDEX request = Request("GERMANY", nullptr);
    Relocation zel(Project(), &request);
    EXPECT_EQ(zel.context.factors.plantProductivity, 100.0);
    EXPECT_EQ(zel.context.factors.constrManHourMultiplier, 1.0);
    std::vector<std::string> boxes;
    for (const auto& call : Calls("MessageBoxA")) boxes.push_back(call.dump());
    EXPECT_EQ(boxes, std::vector<std::string>{kProductivityBox});
  }
}

// The card's frequency counts when it is exactly "50" or "60"; "50 " with a trailing blank does
// not, unlike the plant's "50 Hz", which is cut to its leading integer. Otherwise the base
// decides: US in either case of letters gives "60", and UK gives an empty string.
TEST_F(PlantValuesTest, ProjectFrequencyAndVoltages) {
  struct Case {
    ordered_json cardFrequency;
    const char* countryBase;
    const char* freqIL;
  } cases[] = {
      {"50", "UK", "50"}, {"60", "US", "60"},  {"50 ", "US", "60"},
      {"50 ", "UK", ""},  {nullptr, "UK", ""}, {nullptr, "us", "60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cardFrequency.dump() + " " + c.countryBase);
    Restart();
    project_["records"]["2326"]["Country Base"] = c.countryBase;
    auto& card = project_["records"]["2216"];
    card.erase("GpPowerSupplyFrequency");
    // The lighting voltage is the last of the six, so leaving it out turns the last entry into one
    // blank while the other five keep their places.
    card.erase("GpLightingVoltage");
    if (!c.cardFrequency.is_null()) card["GpPowerSupplyFrequency"] = c.cardFrequency;
    Import();
    QUANDEX request = Request("GERMANY", nullptr);
    Relocation zel(Project(), &request);
    EXPECT_STREQ(zel.context.plantValues.projectFrequency, c.freqIL);
    const std::vector<std::string> voltages(std::begin(zel.context.plantValues.userVoltages),
                                            std::end(zel.context.plantValues.userVoltages));
    EXPECT_EQ(voltages, (std::vector<std::string>{"138", "13.8", "4.16", "0.48", "0.12", " "}));
  }
}

// Card values that begin with a line feed are missing: the frequency falls
// back by the country base and the voltage is a single blank.
TEST_F(PlantValuesTest, ProjectFrequencyAndVoltageBeginningWithALineFeed) {
  auto& card = project_["records"]["2216"];
  card["GpPowerSupplyFrequency"] = "\n50";
  // The high voltage is the second of the six; the rest must not move up to fill its place.
  card["GpHighVoltage"] = "\n13.8";
  Import();
  QUANDEX request = Request("GERMANY", nullptr);
  Relocation zel(Project(), &request);
  EXPECT_STREQ(zel.context.plantValues.projectFrequency, "60");
  const std::vector<std::string> voltages(std::begin(zel.context.plantValues.userVoltages),
                                          std::end(zel.context.plantValues.userVoltages));
  EXPECT_EQ(voltages, (std::vector<std::string>{"138", " ", "4.16", "0.48", "0.12", "0.277"}));
}

TEST_F(PlantValuesTest, ElectricalCardMissing) {
  project_["records"].erase("2216");
  // Has no effect while the card is missing; it is for the second half, where the card is back but
  // this value is still absent.
  relocdb_["objects"]["$$$___Country Data - 36"].erase("GELECCard_GpPowerSupplyFrequency");
  Import();
  QUANDEX request = Request("GERMANY", "GERMANY");
  {
    // Closed before the stores are imported again: Windows without
    // POSIX-semantics renames cannot replace a store a relocation holds open.
    Relocation zel(Project(), &request);
    EXPECT_EQ(host_.Messages(), std::vector<std::string>{"Invalid GELEC"});
    // Empty, not one blank: without the card the electrical values are not filled in at all,
    // whereas a value looked up and not found becomes a blank.
    EXPECT_STREQ(zel.context.plantValues.plantFrequency, "");
    EXPECT_STREQ(zel.context.plantValues.projectFrequency, "");
    EXPECT_STREQ(zel.context.plantValues.userVoltages[0], "");
  }

  // With the card present, a plant frequency that is missing is one blank.
  UseProject(kRelocationProject);
  Import();
  Relocation withCard(Project(), &request);
  EXPECT_STREQ(withCard.context.plantValues.plantFrequency, " ");
}

// A location the database does not list is reported, but the relocation is still built, with
// neutral factors and no country data.
TEST_F(PlantValuesTest, UnlistedPlantLocationLeavesDefaults) {
  Import();
  QUANDEX request = Request("ATLANTIS", nullptr);
  Relocation zel(Project(), &request);
  // Just the first message is compared, since the lookups that depend on the country may report
  // more.
  EXPECT_EQ(host_.Messages().front(),
            "Unable to determine the country code for ATLANTIS in relocation DB\n");
  EXPECT_EQ(zel.context.factors.PLCEX_wrtoCB, 1.0);
  EXPECT_EQ(zel.context.factors.plantCurrencyLeveler, 1.0);
  EXPECT_STREQ(zel.context.basis.newCurrencySymbol, "");
  // Missing values, shown and stored by the civil and area cards as one blank.
  EXPECT_STREQ(zel.context.plantValues.soilType, " ");
  EXPECT_STREQ(zel.context.plantValues.pileType, " ");
  EXPECT_STREQ(zel.context.plantValues.plantFrequency, " ");
  EXPECT_EQ(zel.context.plant.countryData, nullptr);
}

// Without the project's country base neither location is determined: Germany is listed, yet both
// country data pointers stay null and the slot names stay an empty list rather than a null one.
TEST_F(PlantValuesTest, MissingCountryBaseLeavesDefaults) {
  project_["records"]["2326"].erase("Country Base");
  Import();
  QUANDEX request = Request("GERMANY", "GERMANY");
  Relocation zel(Project(), &request);
  EXPECT_EQ(host_.Messages(),
            std::vector<std::string>{"CODE ERROR -  ERROR in ZEL_DetermineZelValues_RelocDB\n"});
  EXPECT_EQ(zel.context.plant.countryData, nullptr);
  EXPECT_EQ(zel.context.engr.countryData, nullptr);
  EXPECT_EQ(zel.context.plantSlotNames->GetLength(), 0);
  EXPECT_STREQ(zel.context.plantValues.soilType, " ");
  EXPECT_STREQ(zel.context.plantValues.pileType, " ");
  EXPECT_STREQ(zel.context.plantValues.plantFrequency, " ");
  EXPECT_STREQ(zel.context.basis.newCurrencySymbol, "");
  EXPECT_EQ(zel.context.factors.plantCurrencyLeveler, 1.0);
}

// The cases stand on both sides of each limit: 24 to 29 and 53 to 89 are in, with 23, 30, 52 and
// 90 out, and 44 is in while 43 is out. The code is read as a leading integer, so " 44" and "66x"
// count; null, empty, non-numeric and overflowing text do not.
TEST(WireSizeUnitsTest, GaugeLocations) {
  struct Case {
    const char* code;
    bool gauge;
  } cases[] = {{"23", false},  {"24", true},  {"29", true},     {"30", false},
               {"44", true},   {"43", false}, {"52", false},    {"53", true},
               {"66", true},   {"89", true},  {"90", false},    {"", false},
               {"abc", false}, {"66x", true}, {nullptr, false}, {"99999999999999999999", false},
               {" 44", true},  {"  66", true}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsWireGaugeLocation(c.code), c.gauge) << (c.code ? c.code : "(null)");
  }
}

// Blank present units are taken from the base, A for US and M for EU, in either case of letters.
// The target is A for a gauge location and M for others, and convert is 1 when the two differ:
// blank, US and 36 go from A to M. Units other than A and M, such as MM2, are kept and not
// converted. Values that begin with a line feed are not kept that way.
TEST(WireSizeUnitsTest, Decisions) {
  struct Case {
    const char* present;
    const char* base;
    const char* code;
    const char* units;
    int convert;
  } cases[] = {
      {" ", "US", "66", "A", 0}, {"", "US", "36", "M", 1},    {" ", "EU", "24", "A", 1},
      {" ", "eu", "36", "M", 0}, {"A", "EU", "44", "A", 0},   {"a", "US", "36", "M", 1},
      {"M", "US", "66", "A", 1}, {"m", "EU", "36", "M", 0},   {"MM2", "US", "66", "MM2", 0},
      {"X", "EU", "36", "X", 0}, {"\nA", "US", "36", "M", 1}, {"\nM", "EU", "24", "A", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.present + "' " + c.base + " " + c.code);
    const WireSizeUnitsDecision decision = DecideWireSizeUnits(c.present, c.base, c.code);
    EXPECT_STREQ(decision.units, c.units);
    EXPECT_EQ(decision.convert, c.convert);
  }
}

// The project's units act as A here, so just the move to Germany converts. Brazil shows that a
// gauge location need not be the United States.
TEST_F(PlantValuesTest, WireSizeUnitsFromTheSpecialUnitsItem) {
  struct Case {
    const char* plant;
    const char* units;
    int convert;
  } cases[] = {{"UNITED STATES", "A", 0}, {"GERMANY", "M", 1}, {"BRAZIL", "A", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plant);
    Restart();
    Import();
    QUANDEX request = Request(c.plant, nullptr);
    // Destroyed at the end of each pass, so the stores are closed before the next Import replaces
    // them.
    Relocation zel(Project(), &request);
    EXPECT_STREQ(zel.wireSize.units, c.units);
    EXPECT_EQ(zel.wireSize.convert, c.convert);
  }
}

}  // namespace
}  // namespace zel_test
