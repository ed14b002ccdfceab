// The plant location's values and the factors derived at initialisation:
// currency rates, levelers, man-hour multiplier, supply frequencies, voltages
// and wire-size units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relocation_fixture.h"
#include "relocdb/currency_rates.h"
#include "relocdb/wire_size_units.h"

namespace zel_test {
namespace {

struct TestZelObject : CZelObject {
  using CZelObject::ConvRatePLCUperELCU;
  using CZelObject::ConvRatePLCUperILCU;
  using CZelObject::CZelObject;
  using CZelObject::dConstrManHourMultiplier;
  using CZelObject::dELCurrencyLeveler;
  using CZelObject::dPLCurrencyLeveler;
  using CZelObject::dW1productivity_PL_wrtoCB;
  using CZelObject::ELCEX_wrtoCB;
  using CZelObject::lstPLSlotNames;
  using CZelObject::nUnitWireSize;
  using CZelObject::pELCountryData;
  using CZelObject::PLCEX_wrtoCB;
  using CZelObject::pPLCountryData;
  using CZelObject::slotPLFootingDepth;
  using CZelObject::szFreqIL;
  using CZelObject::szFreqPL;
  using CZelObject::szNewCountryBase;
  using CZelObject::szNewCurrencySymbol;
  using CZelObject::szPLPileType;
  using CZelObject::szPLSoilType;
  using CZelObject::szUserSpecVoltages;
  using CZelObject::szWireSizeUnitsInput;
};

using PlantValuesTest = RelocationFixture;

const char* const kExchangeRateMessage =
    "Unable to determine EL to PL Currency Exchange Rate;  Value set as 1";
const char* const kProductivityBox =
    R"({"call":"MessageBoxA","text":"Unable to determine Plant Location Productivity.  Value set to 100.0%.","title":"Relocation","style":"warning"})";

TEST_F(PlantValuesTest, BothLocationsRelocated) {
  ordered_json project = BaseProject();
  project["records"]["2326"]["Currency Conversion Rate"] = 4.0;
  Build(project, BaseRelocDB());
  QUANDEX request = Request("GERMANY", "FRANCE");
  TestZelObject zel(*project_, &request);
  EXPECT_EQ(zel.PLCEX_wrtoCB, 2.0);
  EXPECT_EQ(zel.ELCEX_wrtoCB, 0.5);
  EXPECT_EQ(zel.ConvRatePLCUperELCU, 4.0);
  EXPECT_EQ(zel.ConvRatePLCUperILCU, 0.5);
  EXPECT_EQ(zel.dPLCurrencyLeveler, 2.0);
  EXPECT_EQ(zel.dELCurrencyLeveler, 1.0);
  EXPECT_EQ(zel.dW1productivity_PL_wrtoCB, 80.0);
  EXPECT_EQ(zel.dConstrManHourMultiplier, 100 / 80.0);
  EXPECT_STREQ(zel.szNewCountryBase, "US");
  EXPECT_STREQ(zel.szNewCurrencySymbol, "EUR");
  EXPECT_STREQ(zel.szPLSoilType, "SOFT CLAY");
  EXPECT_STREQ(zel.szPLPileType, " ");  // "None" counts as no pile
  double depth = 0;
  char units[16] = {};
  EXPECT_EQ(zel.slotPLFootingDepth.GetValue(depth, units, sizeof units), 1);
  EXPECT_EQ(depth, 4.5);
  EXPECT_STREQ(units, "FT");
  EXPECT_STREQ(zel.szFreqPL, "50");  // leading integer of "50 Hz"
  EXPECT_STREQ(zel.szFreqIL, "60");
  EXPECT_GT(zel.lstPLSlotNames.GetLength(), 0);
  EXPECT_TRUE(host_.Messages().empty());
}

TEST_F(PlantValuesTest, RetainedPlantKeepsUnitFactorsButReadsItsOwnRate) {
  ordered_json db = BaseRelocDB();
  db["objects"]["$$$___Country Data - 66"]["TCard_GpCurrencyConversionRate_US"] = 1.25;
  db["objects"]["$$$___Country Data - 66"]["CurrencyLeveler_US"] = 3.0;
  Build(BaseProject(), db);
  QUANDEX request = Request(nullptr, "GERMANY");
  std::snprintf(request.szProjCountrySymbol, sizeof request.szProjCountrySymbol, "US");
  TestZelObject zel(*project_, &request);
  EXPECT_EQ(zel.PLCEX_wrtoCB, 1.25);  // for the project's own code, 66
  EXPECT_EQ(zel.ConvRatePLCUperILCU, 1.0);
  EXPECT_EQ(zel.ConvRatePLCUperELCU, 1.25 / 2.0);
  EXPECT_EQ(zel.dPLCurrencyLeveler, 1.0);
  EXPECT_EQ(zel.dELCurrencyLeveler, 2.0);
  EXPECT_EQ(zel.dConstrManHourMultiplier, 1.0);
  EXPECT_EQ(zel.dW1productivity_PL_wrtoCB, 1.0);
  EXPECT_STREQ(zel.szNewCurrencySymbol, "USD");  // the project's own
}

TEST_F(PlantValuesTest, StoredRatesZeroOrNegative) {
  struct Case {
    double engineeringRate;
    double elcex;
    double plcuPerElcu;
    bool message;
  } cases[] = {{0.0, 0.0, 1.0, true}, {-3.0, 1.0, 2.0, false}, {0.25, 0.25, 8.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engineeringRate);
    ordered_json db = BaseRelocDB();
    db["objects"]["$$$___Country Data - 37"]["TCard_GpCurrencyConversionRate_US"] =
        c.engineeringRate;
    Build(BaseProject(), db);
    host_.Clear();
    QUANDEX request = Request("GERMANY", "FRANCE");
    TestZelObject zel(*project_, &request);
    EXPECT_EQ(zel.ELCEX_wrtoCB, c.elcex);
    EXPECT_EQ(zel.ConvRatePLCUperELCU, c.plcuPerElcu);
    EXPECT_EQ(host_.Messages(), c.message ? std::vector<std::string>{kExchangeRateMessage}
                                          : std::vector<std::string>{});
  }
}

// A leveler of 0 would divide every amount by zero: it counts as missing.
TEST_F(PlantValuesTest, LevelerOfZeroCountsAsOne) {
  ordered_json db = BaseRelocDB();
  db["objects"]["$$$___Country Data - 36"]["CurrencyLeveler_US"] = 0.0;
  db["objects"]["$$$___Country Data - 37"]["CurrencyLeveler_US"] = -2.0;
  Build(BaseProject(), db);
  QUANDEX request = Request("GERMANY", "FRANCE");
  TestZelObject plantZero(*project_, &request);
  EXPECT_EQ(plantZero.dPLCurrencyLeveler, 1.0);
  EXPECT_EQ(plantZero.dELCurrencyLeveler, -2.0);  // taken whatever its sign
  EXPECT_EQ(host_.Messages(),
            std::vector<std::string>{
                "Currency leveler CurrencyLeveler_US of $$$___Country Data - 36 is 0;  Value set "
                "as 1"});

  host_.Clear();
  QUANDEX swapped = Request("FRANCE", "GERMANY");
  TestZelObject engineeringZero(*project_, &swapped);
  EXPECT_EQ(engineeringZero.dPLCurrencyLeveler, -2.0);
  EXPECT_EQ(engineeringZero.dELCurrencyLeveler, 1.0);
  EXPECT_EQ(host_.Messages().size(), 1u);
}

TEST_F(PlantValuesTest, LevelerHelperLeavesMissingValues) {
  Build();
  double leveler = 7;
  EXPECT_EQ(ZEL_RelocDB_GetCurrencyLeveler(nullptr, "US", leveler), 0);
  EXPECT_EQ(leveler, 7.0);
  CzuGenericObject france(0, (tmp_ / "ZEL").c_str(), "$$$___Country Data - 37");
  EXPECT_EQ(ZEL_RelocDB_GetCurrencyLeveler(&france, "EU", leveler), 0);
  EXPECT_EQ(leveler, 7.0);
  EXPECT_EQ(ZEL_RelocDB_GetCurrencyLeveler(&france, "US", leveler), 1);
  EXPECT_EQ(leveler, 1.0);
}

TEST_F(PlantValuesTest, ManHourMultiplierSearchesForWorkforceOne) {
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
    ordered_json project = BaseProject();
    ordered_json items = ordered_json::array();
    int n = 0;
    for (const ordered_json& fields : c.entries) {
      items.push_back({{"name", "Item " + std::to_string(++n)}, {"fields", fields}});
    }
    project["itemsets"]["2307"] = items;
    Build(project, BaseRelocDB());
    QUANDEX request = Request("GERMANY", nullptr);
    TestZelObject zel(*project_, &request);
    EXPECT_DOUBLE_EQ(zel.dConstrManHourMultiplier, c.projectProductivity / 80.0);
  }
}

TEST_F(PlantValuesTest, PlantProductivityMissingOrNotPositive) {
  for (ordered_json stored : {ordered_json(nullptr), ordered_json(0.0), ordered_json(-10.0)}) {
    SCOPED_TRACE(stored.dump());
    ordered_json db = BaseRelocDB();
    auto& germany = db["objects"]["$$$___Country Data - 36"];
    germany.erase("WCard(Productivity)_US");
    if (!stored.is_null()) germany["WCard(Productivity)_US"] = stored;
    Build(BaseProject(), db);
    host_.Clear();
    QUANDEX request = Request("GERMANY", nullptr);
    TestZelObject zel(*project_, &request);
    EXPECT_EQ(zel.dW1productivity_PL_wrtoCB, 100.0);
    EXPECT_EQ(zel.dConstrManHourMultiplier, 1.0);
    std::vector<std::string> boxes;
    for (const auto& call : Calls("MessageBoxA")) boxes.push_back(call.dump());
    EXPECT_EQ(boxes, std::vector<std::string>{kProductivityBox});
  }
}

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
    ordered_json project = BaseProject();
    project["records"]["2326"]["Country Base"] = c.countryBase;
    auto& card = project["records"]["2216"];
    card.erase("GpPowerSupplyFrequency");
    card.erase("GpLightingVoltage");
    if (!c.cardFrequency.is_null()) card["GpPowerSupplyFrequency"] = c.cardFrequency;
    Build(project, BaseRelocDB());
    QUANDEX request = Request("GERMANY", nullptr);
    TestZelObject zel(*project_, &request);
    EXPECT_STREQ(zel.szFreqIL, c.freqIL);
    const std::vector<std::string> voltages(std::begin(zel.szUserSpecVoltages),
                                            std::end(zel.szUserSpecVoltages));
    EXPECT_EQ(voltages, (std::vector<std::string>{"138", "13.8", "4.16", "0.48", "0.12", " "}));
  }
}

// Card values that begin with a line feed are missing: the frequency falls
// back by the country base and the voltage is a single blank.
TEST_F(PlantValuesTest, ProjectFrequencyAndVoltageBeginningWithALineFeed) {
  ordered_json project = BaseProject();
  auto& card = project["records"]["2216"];
  card["GpPowerSupplyFrequency"] = "\n50";
  card["GpHighVoltage"] = "\n13.8";
  Build(project, BaseRelocDB());
  QUANDEX request = Request("GERMANY", nullptr);
  TestZelObject zel(*project_, &request);
  EXPECT_STREQ(zel.szFreqIL, "60");
  const std::vector<std::string> voltages(std::begin(zel.szUserSpecVoltages),
                                          std::end(zel.szUserSpecVoltages));
  EXPECT_EQ(voltages, (std::vector<std::string>{"138", " ", "4.16", "0.48", "0.12", "0.277"}));
}

TEST_F(PlantValuesTest, ElectricalCardMissing) {
  ordered_json project = BaseProject();
  project["records"].erase("2216");
  ordered_json db = BaseRelocDB();
  db["objects"]["$$$___Country Data - 36"].erase("GELECCard_GpPowerSupplyFrequency");
  Build(project, db);
  QUANDEX request = Request("GERMANY", "GERMANY");
  TestZelObject zel(*project_, &request);
  EXPECT_EQ(host_.Messages(), std::vector<std::string>{"Invalid GELEC"});
  EXPECT_STREQ(zel.szFreqPL, "");
  EXPECT_STREQ(zel.szFreqIL, "");
  EXPECT_STREQ(zel.szUserSpecVoltages[0], "");

  // With the card present, a plant frequency that is missing is one blank.
  Build(BaseProject(), db);
  TestZelObject withCard(*project_, &request);
  EXPECT_STREQ(withCard.szFreqPL, " ");
}

TEST_F(PlantValuesTest, UnlistedPlantLocationLeavesDefaults) {
  Build();
  QUANDEX request = Request("ATLANTIS", nullptr);
  TestZelObject zel(*project_, &request);
  EXPECT_EQ(host_.Messages().front(),
            "Unable to determine the country code for ATLANTIS in relocation DB\n");
  EXPECT_EQ(zel.PLCEX_wrtoCB, 1.0);
  EXPECT_EQ(zel.dPLCurrencyLeveler, 1.0);
  EXPECT_STREQ(zel.szNewCurrencySymbol, "");
  // Missing values, shown and stored by the civil and area cards as one blank.
  EXPECT_STREQ(zel.szPLSoilType, " ");
  EXPECT_STREQ(zel.szPLPileType, " ");
  EXPECT_STREQ(zel.szFreqPL, " ");
  EXPECT_EQ(zel.pPLCountryData, nullptr);
}

TEST_F(PlantValuesTest, MissingCountryBaseLeavesDefaults) {
  ordered_json project = BaseProject();
  project["records"]["2326"].erase("Country Base");
  Build(project, BaseRelocDB());
  QUANDEX request = Request("GERMANY", "GERMANY");
  TestZelObject zel(*project_, &request);
  EXPECT_EQ(host_.Messages(),
            std::vector<std::string>{"CODE ERROR -  ERROR in ZEL_DetermineZelValues_RelocDB\n"});
  EXPECT_EQ(zel.pPLCountryData, nullptr);
  EXPECT_EQ(zel.pELCountryData, nullptr);
  EXPECT_EQ(zel.lstPLSlotNames.GetLength(), 0);
  EXPECT_STREQ(zel.szPLSoilType, " ");
  EXPECT_STREQ(zel.szPLPileType, " ");
  EXPECT_STREQ(zel.szFreqPL, " ");
  EXPECT_STREQ(zel.szNewCurrencySymbol, "");
  EXPECT_EQ(zel.dPLCurrencyLeveler, 1.0);
}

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

TEST_F(PlantValuesTest, WireSizeUnitsFromTheSpecialUnitsItem) {
  struct Case {
    const char* plant;
    const char* units;
    int convert;
  } cases[] = {{"UNITED STATES", "A", 0}, {"GERMANY", "M", 1}, {"BRAZIL", "A", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plant);
    Build();
    QUANDEX request = Request(c.plant, nullptr);
    TestZelObject zel(*project_, &request);
    EXPECT_STREQ(zel.szWireSizeUnitsInput, c.units);
    EXPECT_EQ(zel.nUnitWireSize, c.convert);
  }
}

}  // namespace
}  // namespace zel_test
