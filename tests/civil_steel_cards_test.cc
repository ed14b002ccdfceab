// Civil (GCIVIL) and steel (GSTEEL) card relocators.
#include "support/relocation_fixture.h"

namespace zel_test {
namespace {

// The design cards' project, and the two GERMANY values the design cards'
// expectations are worked out for: a currency rate of 0.8 and bored piles.
const std::string kCivilHeading = "\n\n--------GCIVIL Card information--------" + kColumnHeadings;
const std::string kSteelHeading = "\n\n--------GSTEEL Card information--------" + kColumnHeadings;

std::string RebarRow(const char* before, const char* after) {
  char row[kTextSize];
  FormatText(row, sizeof row, "\n71.12|%-40.40s| %21.21s | %21.21s", "GpRebarCost", before, after);
  return row;
}
// This row has no value after relocation: the last column is three fixed blanks, even though the
// relocator stores a blank in the field.
std::string JapanRow(const char* before) {
  char row[kTextSize];
  FormatText(row, sizeof row, "\n    |%-40.40s | %21.21s |   ", "GpJapanLocationIndex", before);
  return row;
}

// Adds nothing to the shared fixture; it gives the civil tests a suite name of their own.
class CivilCardTest : public DesignCardTest {};

// The whole report is compared as one string, so the order of the rows counts as much as their
// text. The unlevelled prices are 200 EUR/M3 and 1.3 EUR/KG; over the leveler of 2 they become 100
// and 0.65.
TEST_F(CivilCardTest, RewritesEveryFieldForTheMetricPlant) {
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocateGcivilCard(zel.context), 1);

  // Costs are divided by the plant's currency leveler (2) and priced in EUR.
  EXPECT_EQ(Report(), kCivilHeading + Row(" 42 ", "GpFootingDepth", "4 FT", "1.5 M") +
                          "\n Check Units - esp in Metric case" +
                          Row("6768", "GpTypeBConcreteCost", "150 USD/M3", "100 EUR/M3") +
                          RebarRow("0.9 USD/KG", "0.65 EUR/KG") + JapanRow("1.05") +
                          Row("7071", "GpWindVelocity", "100 MPH", "120 KM/H") +
                          Row(" 64 ", "GpSoilType", "SAND", "SOFT CLAY") +
                          Row(" 69 ", "GpPileType", "TIMBER", "BORED") +
                          Row(" 42 ", "GpPercentOfHandExcavation", "10", "25") +
                          Row(" ST ", "GpCivilDesignCode", " ", "EURO-CIVIL"));

  EXPECT_EQ(RecordField(2214, "GpFootingDepth"), zu::Value::Number(1.5, "M"));
  EXPECT_EQ(RecordField(2214, "GpTypeBConcreteCost"), zu::Value::Number(100, "EUR/M3"));
  // The other concrete types are expected to be gone from the record, not set to zero, and the
  // report has no row for them.
  for (const char* removed :
       {"GpTypeAConcreteCost", "GpTypeCConcreteCost", "GpTypeDConcreteCost"}) {
    EXPECT_EQ(RecordField(2214, removed).kind, zu::ValueKind::kNone) << removed;
  }
  const zu::Value rebar = RecordField(2214, "GpRebarCost");
  EXPECT_EQ(rebar.units, "EUR/KG");
  EXPECT_NEAR(rebar.number, 0.65, 1e-12);
  // Outside Japan the index is overwritten with a single blank; the field itself stays in the
  // record.
  EXPECT_EQ(RecordField(2214, "GpJapanLocationIndex"), zu::Value::Text(" "));
  // 120 km/h in the card's own units.
  const zu::Value wind = RecordField(2214, "GpWindVelocity");
  // The report shows the plant's own figure, 120 KM/H, while the record keeps MPH: 120 / 1.609344
  // = 74.5645.
  EXPECT_EQ(wind.units, "MPH");
  EXPECT_NEAR(wind.number, 74.5645, 1e-4);
  EXPECT_EQ(RecordField(2214, "GpSoilType"), zu::Value::Text("SOFT CLAY"));
  EXPECT_EQ(RecordField(2214, "GpPileType"), zu::Value::Text("BORED"));
  EXPECT_EQ(RecordField(2214, "GpPercentOfHandExcavation"), zu::Value::Number(25));
  // The civil card takes its own rule set, not the areas' one.
  EXPECT_EQ(RecordField(2214, "GpCivilDesignCode"), zu::Value::Text("EURO-CIVIL"));
  EXPECT_EQ(RecordField(2214, "ArAreaDesignCode").kind, zu::ValueKind::kNone);
}

// The currency stays EUR and the measure follows the project: M3 and KG for metric in either
// letter case, CY and LB for IP. With the leveler of 2, 300 becomes 150 and 0.5 becomes 0.25.
TEST_F(CivilCardTest, CostUnitsFollowTheUnitsOfMeasure) {
  struct Case {
    const char* unitsOfMeasure;
    const char* concreteUnits;
    const char* rebarUnits;
  } cases[] = {
      {"METRIC", "EUR/M3", "EUR/KG"}, {"metric", "EUR/M3", "EUR/KG"}, {"IP", "EUR/CY", "EUR/LB"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unitsOfMeasure);
    // Each round starts again from the design cards' project, because the rebar row below expects
    // 0.9 USD/KG as the value before relocation.
    UseProject(kDesignCardsProject);
    project_["records"]["2326"]["Units of Measure"] = c.unitsOfMeasure;
    json& germany = relocdb_["objects"]["$$$___Country Data - 36"];
    // The key ends in the units of measure exactly as the project spells them, so the lower-case
    // round adds a "metricval" entry of its own.
    germany["GCIVILCard_GpTypeBConcreteCost_" + std::string(c.unitsOfMeasure) + "val"] = 300;
    // The rebar price is kept under the steel card's name in the relocation data, though the civil
    // relocator is the one that uses it.
    germany["GSTEELCard_GpRebarCost_" + std::string(c.unitsOfMeasure) + "val"] = 0.5;
    Relocation& zel = Relocate("GERMANY");

    EXPECT_EQ(RelocateGcivilCard(zel.context), 1);

    EXPECT_EQ(RecordField(2214, "GpTypeBConcreteCost"), zu::Value::Number(150, c.concreteUnits));
    EXPECT_EQ(RecordField(2214, "GpRebarCost"), zu::Value::Number(0.25, c.rebarUnits));
    EXPECT_NE(Report().find(RebarRow("0.9 USD/KG", (std::string("0.25 ") + c.rebarUnits).c_str())),
              std::string::npos);
  }
}

// The plant is still GERMANY by name and code; changing CountryName alone is enough to keep the
// index, so the choice rests on that entry of the country's data.
TEST_F(CivilCardTest, JapanKeepsItsLocationIndexInAnyLetterCase) {
  for (const char* name : {"Japan", "JAPAN", "jApAn"}) {
    SCOPED_TRACE(name);
    relocdb_["objects"]["$$$___Country Data - 36"]["CountryName"] = name;
    Relocation& zel = Relocate("GERMANY");

    EXPECT_EQ(RelocateGcivilCard(zel.context), 1);

    EXPECT_EQ(RecordField(2214, "GpJapanLocationIndex"), zu::Value::Text("1.05"));
    // A kept index gets no row in the report at all.
    EXPECT_EQ(Report().find("GpJapanLocationIndex"), std::string::npos);
  }
}

// Missing data has two outcomes: a missing price is stored as 0 with the new units, while a
// missing wind velocity or hand excavation value leaves the field alone.
TEST_F(CivilCardTest, MissingRelocationDataGivesZeroCostsAndKeepsSlotFields) {
  json& germany = relocdb_["objects"]["$$$___Country Data - 36"];
  germany.erase("GCIVILCard_GpTypeBConcreteCost_METRICval");
  germany.erase("GSTEELCard_GpRebarCost_METRICval");
  germany.erase("GCIVILCard_GpWindVelocity_METRIC");
  // The hand excavation percentage of the civil card is read from an area card entry.
  germany.erase("AREACard_ArPercentOfHandExcavation");
  germany.erase("CountryName");
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocateGcivilCard(zel.context), 1);

  EXPECT_EQ(RecordField(2214, "GpTypeBConcreteCost"), zu::Value::Number(0, "EUR/M3"));
  EXPECT_EQ(RecordField(2214, "GpRebarCost"), zu::Value::Number(0, "EUR/KG"));
  // An empty slot stores nothing: the project's own values stay.
  EXPECT_EQ(RecordField(2214, "GpWindVelocity"), zu::Value::Number(100, "MPH"));
  EXPECT_EQ(RecordField(2214, "GpPercentOfHandExcavation"), zu::Value::Number(10));
  const std::string report = Report();
  EXPECT_NE(report.find(Row("7071", "GpWindVelocity", "100 MPH", "")), std::string::npos);
  // No country name is not Japan.
  EXPECT_NE(report.find(JapanRow("1.05")), std::string::npos);
}

// Guards against an infinite cost from a leveler of 0 in the relocation data.
TEST_F(CivilCardTest, ZeroCurrencyLevelerLeavesCostsUnlevelled) {
  Relocation& zel = Relocate("GERMANY");
  // Relocate hands back the context with its factors set, so the leveler has to be overwritten
  // after that call and before the relocator runs.
  zel.context.factors.plantCurrencyLeveler = 0;

  EXPECT_EQ(RelocateGcivilCard(zel.context), 1);

  // With no division the full prices stand: 200 where a leveler of 2 gives 100, and 1.3 where it
  // gives 0.65.
  EXPECT_EQ(RecordField(2214, "GpTypeBConcreteCost"), zu::Value::Number(200, "EUR/M3"));
  EXPECT_EQ(RecordField(2214, "GpRebarCost"), zu::Value::Number(1.3, "EUR/KG"));
}

// The heading is written even when there is no card. The return value is then 0 instead of 1, and
// the relocator must not create the record.
TEST_F(CivilCardTest, MissingCardWritesHeadingsOnly) {
  project_["records"].erase("2214");
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocateGcivilCard(zel.context), 0);
  EXPECT_EQ(Report(), kCivilHeading);
  EXPECT_FALSE(RecordExists(2214));
}

class SteelCardTest : public DesignCardTest {};

// Three fields change, and the rule set's design code is reported last. The acceleration is stored
// as text, so "0.05" is compared as a string and not as a number.
TEST_F(SteelCardTest, FinishAndSeismicValuesOfThePlantThenTheSteelRuleSet) {
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocateGsteelCard(zel.context), 1);

  EXPECT_EQ(Report(), kSteelHeading + Row(" 46 ", "GpSteelFinishType", "PAINT", "GALVANIZED") +
                          Row(" 47 ", "GpSeismicHorizontalAcceleration", "0.1", "0.05") +
                          Row(" ST ", "GpSteelDesignCode", " ", "EURO-STEEL"));
  EXPECT_EQ(RecordField(2254, "GpSteelFinishType"), zu::Value::Text("GALVANIZED"));
  EXPECT_EQ(RecordField(2254, "GpSeismicHorizontalAcceleration"), zu::Value::Text("0.05"));
  EXPECT_EQ(RecordField(2254, "GpSteelDesignCode"), zu::Value::Text("EURO-STEEL"));
  // The civil card is the civil relocator's alone.
  EXPECT_EQ(RecordField(2214, "GpRebarCost"), zu::Value::Number(0.9, "USD/KG"));
}

// Unlike the civil wind velocity, a missing finish type does not keep the project's PAINT: a
// single blank is stored and reported. Without the rule set the report has no ST row.
TEST_F(SteelCardTest, BothRowsAreWrittenWithoutRelocationData) {
  json& germany = relocdb_["objects"]["$$$___Country Data - 36"];
  germany.erase("GSTEELCard_GpSteelFinishType");
  germany["GSTEELCard_GpSeismicHorizontalAcceleration"] = "";
  relocdb_["objects"].erase("###___RelocSet_GSTEELCard_ToRules");
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocateGsteelCard(zel.context), 1);

  EXPECT_EQ(Report(), kSteelHeading + Row(" 46 ", "GpSteelFinishType", "PAINT", " ") +
                          Row(" 47 ", "GpSeismicHorizontalAcceleration", "0.1", " "));
  EXPECT_EQ(RecordField(2254, "GpSteelFinishType"), zu::Value::Text(" "));
  EXPECT_EQ(RecordField(2254, "GpSeismicHorizontalAcceleration"), zu::Value::Text(" "));
}

// Same contract as for the civil card: heading, return value 0, and no record created.
TEST_F(SteelCardTest, MissingCardWritesHeadingsOnly) {
  project_["records"].erase("2254");
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocateGsteelCard(zel.context), 0);
  EXPECT_EQ(Report(), kSteelHeading);
  EXPECT_FALSE(RecordExists(2254));
}

}  // namespace
}  // namespace zel_test
