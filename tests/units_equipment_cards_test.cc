// Units (M1) and equipment (GEQUIP) card relocators.
#include "support/relocation_fixture.h"

namespace zel_test {
namespace {

// The design cards' project, and the two GERMANY values the design cards'
// expectations are worked out for: a currency rate of 0.8 and bored piles.
const std::string kM1Heading = "\n\n--------M1 Card information--------" + kColumnHeadings;

// Inputs are changed at two moments: project_ is edited before Relocate, while zel.context is
// edited after it and before RelocateM1Card, which reads the context and fills zel.wireSize.
class UnitsCardTest : public DesignCardTest {};

TEST_F(UnitsCardTest, GaugeUnitsBecomeMetricAtAMetricPlant) {
  Relocation& zel = Relocate("GERMANY");

  // The return value only says that the card was handled. What became of the wire size units comes
  // back through the second argument, checked below.
  EXPECT_EQ(RelocateM1Card(zel.context, zel.wireSize), 1);

  // The whole report is compared, so the order of the rows counts too: wire size first, then
  // driver power, each with its old and new value.
  EXPECT_EQ(Report(), kM1Heading + Row("    ", "UmWireSizeInputUnits", "A", "M") +
                          Row("    ", "UmDriverPowerInputUnits", "HP", "KW"));
  EXPECT_EQ(EntryField(2233, "Special Units", "UmWireSizeInputUnits"), zu::Value::Text("M"));
  EXPECT_EQ(EntryField(2233, "Special Units", "UmDriverPowerInputUnits"), zu::Value::Text("KW"));
  EXPECT_STREQ(zel.wireSize.units, "M");
  EXPECT_EQ(zel.wireSize.convert, 1);
}

// The present units win, in either letter case. When they are absent, empty or blank, the country
// base stands in for them: US in any case means A, while UK and EU mean M. The plant code then
// picks the new units, and convert is 1 only if they differ from the present or assumed ones. For
// example, no units with UK count as M; plant 24 uses A, so the result is A with convert 1. With
// EU and plant 45 both sides are M, so convert stays 0.
TEST_F(UnitsCardTest, WireSizeRuleByPresentUnitsCountryBaseAndGaugeSet) {
  struct Case {
    const char* present;  // nullptr: the item has no such field
    const char* countryBase;
    // Neighbouring codes pin the edges of the gauge sets: 29 gives A and 30 gives M, 43 M and 44
    // A, 44 A and 45 M, 52 M and 53 A, 89 A and 90 M. A code that is no number, "abc", counts as
    // metric.
    const char* plantCode;
    const char* units;
    int convert;
  } cases[] = {
      {nullptr, "US", "66", "A", 0},
      {"", "US", "36", "M", 1},
      {"  ", "us", "44", "A", 0},
      {"", "UK", "24", "A", 1},
      {"", "EU", "45", "M", 0},
      {"A", "US", "29", "A", 0},
      {"a", "UK", "53", "A", 0},
      {"A", "US", "30", "M", 1},
      {"A", "US", "43", "M", 1},
      {"A", "US", "52", "M", 1},
      {"A", "US", "90", "M", 1},
      {"M", "US", "89", "A", 1},
      {"m", "UK", "66", "A", 1},
      {"M", "US", "36", "M", 0},
      {"M", "US", "abc", "M", 0},
      // Units the card should not hold are kept and nothing is converted.
      {"MCM", "US", "36", "MCM", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.present ? c.present : "(none)") + " " + c.countryBase + " " +
                 c.plantCode);
    // Each case starts again from the design cards' project, so a field set or erased for the case
    // before does not carry over.
    UseProject(kDesignCardsProject);
    json& fields = project_["itemsets"]["2233"][0]["fields"];
    if (c.present) {
      fields["UmWireSizeInputUnits"] = c.present;
    } else {
      // An absent field is a different input from an empty text, though both must count as no
      // units.
      fields.erase("UmWireSizeInputUnits");
    }
    Relocation& zel = Relocate("GERMANY");
    // These replace what Relocate took from GERMANY, so that base and plant code can be combined
    // freely without a database entry for each pair.
    zel.context.basis.countryBase = c.countryBase;
    zel.context.plant.symbol = c.plantCode;

    EXPECT_EQ(RelocateM1Card(zel.context, zel.wireSize), 1);
    EXPECT_STREQ(zel.wireSize.units, c.units);
    EXPECT_EQ(zel.wireSize.convert, c.convert);
    EXPECT_EQ(EntryField(2233, "Special Units", "UmWireSizeInputUnits"), zu::Value::Text(c.units));
  }
}

// Only 60 and 50 select units. Any other frequency tried here, be it blank, empty or 25, stores a
// single blank and does not keep the old HP.
TEST_F(UnitsCardTest, DriverPowerUnitsFollowThePlantFrequency) {
  struct Case {
    const char* frequency;
    const char* units;
  } cases[] = {{"60", "HP"}, {"50", "KW"}, {" ", " "}, {"", " "}, {"25", " "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    Relocation& zel = Relocate("GERMANY");
    zel.context.plantValues.plantFrequency = c.frequency;
    EXPECT_EQ(RelocateM1Card(zel.context, zel.wireSize), 1);
    EXPECT_EQ(EntryField(2233, "Special Units", "UmDriverPowerInputUnits"),
              zu::Value::Text(c.units));
    // The row is written even when nothing changes: at 60 it reads HP to HP. Only this row is
    // searched for, since the frequency has no bearing on the wire size row.
    EXPECT_NE(Report().find(Row("    ", "UmDriverPowerInputUnits", "HP", c.units)),
              std::string::npos);
  }
}

// With a line feed in front, the old units are reported as empty, not as HP, and the new units are
// still set from the plant.
TEST_F(UnitsCardTest, DriverPowerUnitsBeginningWithALineFeedAreNone) {
  project_["itemsets"]["2233"][0]["fields"]["UmDriverPowerInputUnits"] = "\nHP";
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocateM1Card(zel.context, zel.wireSize), 1);

  EXPECT_EQ(Report(), kM1Heading + Row("    ", "UmWireSizeInputUnits", "A", "M") +
                          Row("    ", "UmDriverPowerInputUnits", "", "KW"));
}

TEST_F(UnitsCardTest, MissingSpecialUnitsItemIsCreatedWithTheNewUnits) {
  // The whole item set goes, not just its fields, so the call has to create the item before it can
  // store the units.
  project_["itemsets"].erase("2233");
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocateM1Card(zel.context, zel.wireSize), 1);

  // No units yet, a US base and a metric plant: metric, sizes to convert.
  EXPECT_EQ(Report(), kM1Heading + Row("    ", "UmWireSizeInputUnits", "", "M") +
                          Row("    ", "UmDriverPowerInputUnits", "", "KW"));
  EXPECT_EQ(EntryField(2233, "Special Units", "UmWireSizeInputUnits"), zu::Value::Text("M"));
  EXPECT_EQ(zel.wireSize.convert, 1);
}

TEST_F(UnitsCardTest, StoreThatCannotBeOpenedWritesHeadingsOnly) {
  Relocation& zel = Relocate("GERMANY");
  // This string must stay alive until the call is over, because stdPath receives only the pointer
  // from c_str().
  const std::string nowhere = tmp_ / "nowhere/STD";
  zel.context.stdPath = nowhere.c_str();

  // A result of 0 goes with a report that has its headings but no rows, and the real project keeps
  // A.
  EXPECT_EQ(RelocateM1Card(zel.context, zel.wireSize), 0);
  EXPECT_EQ(Report(), kM1Heading);
  EXPECT_EQ(EntryField(2233, "Special Units", "UmWireSizeInputUnits"), zu::Value::Text("A"));
}

class EquipmentCardTest : public DesignCardTest {
 protected:
  // Opens the store afresh at the given path, so it sees what was written there and not a value
  // held by the relocation. A missing field gives a default Value, which differs from the
  // one-blank text that a blank plant value leaves. The value is returned as a copy because the
  // object ends with this function.
  zu::Value StandardBasisDesignCode(const std::string& stdPath) {
    CzuGenericObject object(1, stdPath.c_str(), "Standard Basis Input File");
    const zu::Value* value = object.Find("Pressure Vessel Design Code");
    return value ? *value : zu::Value{};
  }
};

TEST_F(EquipmentCardTest, DesignCodeAndLiftingOptionOfThePlantGoToCardAndStandardBasis) {
  // The line feed inside the old code shows up as a blank in the report row, "CODE US", so the row
  // stays on one line.
  project_["records"]["2210"]["GpVesselDesignCode"] = "CODE\nUS";
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocateGequipCard(zel.context), 1);

  // No card heading of its own; both rows carry " 42 ".
  EXPECT_EQ(Report(),
            kColumnHeadings + Row(" 42 ", "GpVesselDesignCode", "CODE US", "CODE-DE") +
                Row(" 42 ", "GpHeavyEquipmentLiftingOption", "GIN POLE", "CRAWLER CRANE"));
  EXPECT_EQ(RecordField(2210, "GpVesselDesignCode"), zu::Value::Text("CODE-DE"));
  EXPECT_EQ(RecordField(2210, "GpHeavyEquipmentLiftingOption"), zu::Value::Text("CRAWLER CRANE"));
  EXPECT_EQ(StandardBasisDesignCode(StdPath()), zu::Value::Text("CODE-DE"));
}

TEST_F(EquipmentCardTest, MissingOrBlankPlantValueIsOneBlank) {
  // Two ways of having no plant value: one entry is removed and the other holds three blanks. Both
  // must end as exactly one blank, and the old card values must not survive.
  json& germany = relocdb_["objects"]["$$$___Country Data - 36"];
  germany.erase("GEQUIPCard_GpHeavyEquipmentLiftingOption");
  germany["GEQUIPCard_GpVesselDesignCode"] = "   ";
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocateGequipCard(zel.context), 1);

  EXPECT_EQ(RecordField(2210, "GpVesselDesignCode"), zu::Value::Text(" "));
  EXPECT_EQ(RecordField(2210, "GpHeavyEquipmentLiftingOption"), zu::Value::Text(" "));
  EXPECT_EQ(StandardBasisDesignCode(StdPath()), zu::Value::Text(" "));
}

// Guards against writing the design code into whichever project the host has
// made current instead of the project being relocated.
TEST_F(EquipmentCardTest, DesignCodeGoesToTheRelocatedProjectNotTheCurrentOne) {
  // The order matters: the other project is made current after Relocate, so it is the current one
  // while the card is relocated.
  Relocation& zel = Relocate("GERMANY");
  auto other = zu::ImportProject(tmp_ / "other", RelocationTestData(kDesignCardsProject).dump(),
                                 "other.json");
  ASSERT_TRUE(other.ok) << other.error;
  ASSERT_TRUE(zu::SetCurrentProject(tmp_ / "other"));

  EXPECT_EQ(RelocateGequipCard(zel.context), 1);

  // Both projects come from the same data and start with CODE-US, so a write to the wrong one
  // would show in both checks.
  EXPECT_EQ(StandardBasisDesignCode(StdPath()), zu::Value::Text("CODE-DE"));
  EXPECT_EQ(StandardBasisDesignCode(tmp_ / "other/STD"), zu::Value::Text("CODE-US"));
}

TEST_F(EquipmentCardTest, MissingCardWritesHeadingsOnly) {
  project_["records"].erase("2210");
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocateGequipCard(zel.context), 0);
  EXPECT_EQ(Report(), kColumnHeadings);
  // Unlike the special units item of the M1 card, a missing equipment card is not created, and the
  // standard basis keeps its old design code as well.
  EXPECT_FALSE(RecordExists(2210));
  EXPECT_EQ(StandardBasisDesignCode(StdPath()), zu::Value::Text("CODE-US"));
}

}  // namespace
}  // namespace zel_test
