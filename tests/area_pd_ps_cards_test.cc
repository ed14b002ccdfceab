// Area (AREA), power-distribution (PD) and schedule (PS) card relocators.
#include "support/relocation_fixture.h"

namespace zel_test {
namespace {

// The design cards' project, and the two GERMANY values the design cards'
// expectations are worked out for: a currency rate of 0.8 and bored piles.
const std::string kAreaHeading = "\n\n--------Area Card information--------" + kColumnHeadings;
const std::string kPdHeading = "\n\n--------PD Card information--------" + kColumnHeadings;
const std::string kPsHeading = "\n\n--------PS Card information--------" + kColumnHeadings;

class AreaCardTest : public DesignCardTest {};

// Both areas start with different values and must end with the same ones, so the expected rows
// vary only in the before column. The report and the stored fields are checked separately, because
// a relocator could write a correct row without storing the value, or the reverse.
TEST_F(AreaCardTest, EveryAreaGetsThePlantValuesAndTheAreaRuleSet) {
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocateAreaCard(zel.context), 1);

  // Only the before values are parameters; the relocated values are fixed in the text because each
  // area receives the same ones. The unit reminder belongs directly after the footing-depth row,
  // and the design code is expected with a blank before value in both areas.
  auto areaSection = [](const char* name, const char* depth, const char* soil, const char* pile,
                        const char* hand) {
    return "\n\t------Area = " + std::string(name) + "------" +
           Row(" 42 ", "ArFootingDepth", depth, "1.5 M") + "\n Check Units - esp in Metric case" +
           Row(" 46 ", "ArSoilType", soil, "SOFT CLAY") + Row(" 46 ", "ArPileType", pile, "BORED") +
           Row(" 46 ", "ArPercentOfHandExcavation", hand, "25") +
           Row(" ST ", "ArAreaDesignCode", " ", "EURO-AREA");
  };
  EXPECT_EQ(Report(), kAreaHeading + areaSection("Area 1", "4 FT", "SAND", "TIMBER", "10") +
                          areaSection("Area 2", "6 FT", "ROCK", "STEEL", "30"));
  for (const char* area : {"Area 1", "Area 2"}) {
    SCOPED_TRACE(area);
    // The report shows texts, but the store must keep the kinds apart: the depth is a number with
    // the unit M, the hand-excavation percentage a number without a unit, and the other three are
    // texts.
    EXPECT_EQ(AreaField(area, "ArFootingDepth"), zu::Value::Number(1.5, "M"));
    EXPECT_EQ(AreaField(area, "ArSoilType"), zu::Value::Text("SOFT CLAY"));
    EXPECT_EQ(AreaField(area, "ArPileType"), zu::Value::Text("BORED"));
    EXPECT_EQ(AreaField(area, "ArPercentOfHandExcavation"), zu::Value::Number(25));
    EXPECT_EQ(AreaField(area, "ArAreaDesignCode"), zu::Value::Text("EURO-AREA"));
  }
}

TEST_F(AreaCardTest, PileTypeNoneAndMissingSoilAreOneBlank) {
  // A reference, not a copy: the two edits below change relocdb_ itself, and they are made before
  // Relocate is called.
  json& germany = relocdb_["objects"]["$$$___Country Data - 36"];
  // Two causes with one expected result: the pile type is present but says "none" in lower case,
  // while the soil type is absent altogether. Both must be stored as a single blank, not as "NONE"
  // and not as a deleted field.
  germany["GCIVILCard_GpPileType"] = "none";
  germany.erase("GCIVILCard_GpSoilType");
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocateAreaCard(zel.context), 1);

  EXPECT_EQ(AreaField("Area 1", "ArPileType"), zu::Value::Text(" "));
  EXPECT_EQ(AreaField("Area 1", "ArSoilType"), zu::Value::Text(" "));
}

TEST_F(AreaCardTest, LineFeedsInThePlantSoilTypeBecomeBlanks) {
  // Two changes are expected on the way to the area: the line feed becomes a blank and the letters
  // become upper case, so "soft\nclay" ends as "SOFT CLAY".
  relocdb_["objects"]["$$$___Country Data - 36"]["GCIVILCard_GpSoilType"] = "soft\nclay";
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocateAreaCard(zel.context), 1);

  EXPECT_EQ(AreaField("Area 1", "ArSoilType"), zu::Value::Text("SOFT CLAY"));
  // The report row needs its own check, since a line feed left in the value would break the row in
  // two even if the stored field were right.
  EXPECT_NE(Report().find(Row(" 46 ", "ArSoilType", "SAND", "SOFT CLAY")), std::string::npos);
}

TEST_F(AreaCardTest, ProjectWithoutAreasWritesHeadingsOnly) {
  // The whole key is removed, not just emptied. The call still returns 1, unlike the schedule
  // relocator, which returns 0 when its card is missing.
  project_.erase("areas");
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocateAreaCard(zel.context), 1);
  EXPECT_EQ(Report(), kAreaHeading);
}

// Builds the expected PD report piece by piece. After the heading come the LINE, MAIN and UNIT
// sections in that order, each opened by SectionRows and followed by one VoltageRows block per
// entry with a usable voltage.
class PowerDistributionCardTest : public DesignCardTest {
 protected:
  // The section title with its column headings. It is expected even for a set with no entries, so
  // tests add it whether or not voltage rows follow.
  static std::string SectionRows(const char* section) {
    char row[kTextSize];
    FormatText(row, sizeof row, "\n%4.4s | %-40.40s | %21.21s | %21.21s", " ", " ", "Before",
               "After Relocation");
    return "\n\n----------PD " + std::string(section) + " information----------" + row;
  }
  // An entry line and two rows for one voltage. The first row holds the number as stored, in its
  // own unit, with the after column empty; the second holds it in kilovolts beside the standard.
  // For 13800 V that is 13800.000 and blank, then 13.800 and 11.000.
  static std::string VoltageRows(const char* entryLine, const char* field, double read,
                                 double kilovolts, double standard) {
    char readRow[kTextSize];
    char valueRow[kTextSize];
    // Width and precision pad the empty texts to full columns, so "" here and " " in the next row
    // both print as four blanks. The format has no blank after the first bar, unlike the one in
    // SectionRows, which puts these columns one character further left than their headings.
    FormatText(readRow, sizeof readRow, "\n%4.4s |%-40.40s | %21.3f | %21.3s", "", field, read, "");
    FormatText(valueRow, sizeof valueRow, "\n%4.4s |%-40.40s | %21.3f | %21.3f", " ", field,
               kilovolts, standard);
    return "\n\n ******* " + std::string(entryLine) + " *******" + readRow + valueRow;
  }
  static json Voltage(double value, const char* units) {
    return json{{"value", value}, {"units", units}};
  }
};

TEST_F(PowerDistributionCardTest, SixtyHertzVoltagesBecomeFiftyHertzStandards) {
  Relocation& zel = Relocate("GERMANY");
  // The translation depends on both frequencies, so they are asserted first: if either is wrong
  // the test stops here instead of reporting a series of voltage mismatches.
  ASSERT_STREQ(zel.context.plantValues.projectFrequency, "60");
  ASSERT_STREQ(zel.context.plantValues.plantFrequency, "50");

  EXPECT_EQ(RelocatePdCard(zel.context), 1);

  // The main-substation entry line has a blank before its colon.
  EXPECT_EQ(
      Report(),
      kPdHeading + SectionRows("LINE") +
          VoltageRows("For PD LINE: Line 1", "PdTransmissionPrimaryVoltage", 34.5, 34.5, 33) +
          SectionRows("MAIN") +
          VoltageRows("For PD MAIN : Main 1", "PdMainSubstationPrimaryVoltage", 13.8, 13.8, 11) +
          SectionRows("UNIT") +
          VoltageRows("For PD UNIT: Unit 1", "PdUnitSubstationPrimaryVoltage", 4.16, 4.16, 3.3));
  EXPECT_EQ(EntryField(2317, "Line 1", "PdTransmissionPrimaryVoltage"),
            zu::Value::Number(33, "KV"));
  EXPECT_EQ(EntryField(2318, "Main 1", "PdMainSubstationPrimaryVoltage"),
            zu::Value::Number(11, "KV"));
  EXPECT_EQ(EntryField(2319, "Unit 1", "PdUnitSubstationPrimaryVoltage"),
            zu::Value::Number(3.3, "KV"));
}

TEST_F(PowerDistributionCardTest, SameFrequencyChangesNoVoltage) {
  Relocation& zel = Relocate("JAPAN");  // 60 Hz, as the project
  ASSERT_STREQ(zel.context.plantValues.plantFrequency, "60");

  EXPECT_EQ(RelocatePdCard(zel.context), 1);

  // With 60 Hz on both sides the message follows the heading directly; not even the section titles
  // are written.
  EXPECT_EQ(
      Report(),
      kPdHeading + "Elec Freq before and after relocation are the same.\n Voltages not changed");
  EXPECT_EQ(EntryField(2317, "Line 1", "PdTransmissionPrimaryVoltage"),
            zu::Value::Number(34.5, "KV"));
}

// A voltage of 0 is treated differently by set: the line keeps a stored number 0 KV, while the
// main and unit substations lose the field, which then reads back as kind kNone.
TEST_F(PowerDistributionCardTest, ZeroStandardVoltageIsStoredOnLinesAndDeletedOnSubstations) {
  json& sets = project_["itemsets"];
  sets["2317"][0]["fields"]["PdTransmissionPrimaryVoltage"] = Voltage(0, "KV");
  sets["2318"][0]["fields"]["PdMainSubstationPrimaryVoltage"] = Voltage(0, "KV");
  sets["2319"][0]["fields"]["PdUnitSubstationPrimaryVoltage"] = Voltage(0, "KV");
  // A second field in the same entry shows that only the voltage is deleted and not the entry
  // around it.
  sets["2319"][0]["fields"]["PdOtherField"] = "kept";
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocatePdCard(zel.context), 1);

  EXPECT_EQ(EntryField(2317, "Line 1", "PdTransmissionPrimaryVoltage"), zu::Value::Number(0, "KV"));
  EXPECT_EQ(EntryField(2318, "Main 1", "PdMainSubstationPrimaryVoltage").kind,
            zu::ValueKind::kNone);
  EXPECT_EQ(EntryField(2319, "Unit 1", "PdUnitSubstationPrimaryVoltage").kind,
            zu::ValueKind::kNone);
  EXPECT_EQ(EntryField(2319, "Unit 1", "PdOtherField"), zu::Value::Text("kept"));
}

TEST_F(PowerDistributionCardTest, VoltagesInOtherUnitsAreTranslatedInKilovolts) {
  json& sets = project_["itemsets"];
  // The unit has to be converted before the lookup: 34500 V is 34.5 kV and becomes 33, and 13800 V
  // is 13.8 kV and becomes 11. The result is stored in KV, not in the unit the entry had.
  sets["2317"][0]["fields"]["PdTransmissionPrimaryVoltage"] = Voltage(34500, "V");
  sets["2318"][0]["fields"]["PdMainSubstationPrimaryVoltage"] = Voltage(13800, "V");
  // No units: taken as kilovolts.
  sets["2319"][0]["fields"]["PdUnitSubstationPrimaryVoltage"] = 4.16;
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocatePdCard(zel.context), 1);

  EXPECT_EQ(EntryField(2317, "Line 1", "PdTransmissionPrimaryVoltage"),
            zu::Value::Number(33, "KV"));
  EXPECT_EQ(EntryField(2318, "Main 1", "PdMainSubstationPrimaryVoltage"),
            zu::Value::Number(11, "KV"));
  EXPECT_EQ(EntryField(2319, "Unit 1", "PdUnitSubstationPrimaryVoltage"),
            zu::Value::Number(3.3, "KV"));
  EXPECT_NE(Report().find(VoltageRows("For PD MAIN : Main 1", "PdMainSubstationPrimaryVoltage",
                                      13800, 13.8, 11)),
            std::string::npos);
}

TEST_F(PowerDistributionCardTest, UserVoltagesAndUnmatchedVoltages) {
  // A user-specified high voltage of 12 kV maps to the 50 Hz high standard;
  // 0.5 kV matches nothing and stays.
  project_["records"]["2216"]["GpHighVoltage"] = "12";
  json& sets = project_["itemsets"];
  sets["2318"][0]["fields"]["PdMainSubstationPrimaryVoltage"] = Voltage(12, "KV");
  sets["2319"][0]["fields"]["PdUnitSubstationPrimaryVoltage"] = Voltage(0.5, "KV");
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocatePdCard(zel.context), 1);

  // 11 KV is also what 13.8 KV becomes in the first voltage test, so the user's 12 is translated
  // just as that standard is.
  EXPECT_EQ(EntryField(2318, "Main 1", "PdMainSubstationPrimaryVoltage"),
            zu::Value::Number(11, "KV"));
  EXPECT_EQ(EntryField(2319, "Unit 1", "PdUnitSubstationPrimaryVoltage"),
            zu::Value::Number(0.5, "KV"));
}

// Guards against translating voltages towards a supply system that is not known.
TEST_F(PowerDistributionCardTest, UnknownPlantFrequencyLeavesVoltages) {
  relocdb_["objects"]["$$$___Country Data - 36"].erase("GELECCard_GpPowerSupplyFrequency");
  Relocation& zel = Relocate("GERMANY");
  // An unknown plant frequency is a single blank, whereas an unknown project frequency is the
  // empty string, as a later test asserts. Code that tests for only one of the two forms would
  // miss the other.
  ASSERT_STREQ(zel.context.plantValues.plantFrequency, " ");

  EXPECT_EQ(RelocatePdCard(zel.context), 1);

  EXPECT_EQ(Report(),
            kPdHeading + "\nUnable to identify voltages for the relocated power supply frequency");
  EXPECT_EQ(EntryField(2318, "Main 1", "PdMainSubstationPrimaryVoltage"),
            zu::Value::Number(13.8, "KV"));
}

// A project whose electrical card gives no supply frequency (country base
// other than US) is translated whenever the plant location's frequency is
// known: its voltages are read as those of the other system. A voltage that is
// already a standard of the plant location's system matches nothing and stays.
TEST_F(PowerDistributionCardTest, UnknownProjectFrequencyIsTranslatedFromTheOtherSystem) {
  struct Case {
    const char* plant;
    double line, main, unit;           // the project's voltages, kV
    double newLine, newMain, newUnit;  // after relocation, kV
  };
  // The first and third cases translate in opposite directions, 34.5 to 33 and 33 to 34.5. The
  // second and fourth start with the plant system's own standards and must come out unchanged.
  const Case cases[] = {
      {"GERMANY", 34.5, 13.8, 0.48, 33, 11, 0.415},   // 50 Hz plant, 60 Hz voltages
      {"GERMANY", 33, 11, 0.415, 33, 11, 0.415},      // 50 Hz plant, 50 Hz voltages
      {"JAPAN", 33, 11, 0.415, 34.5, 13.8, 0.48},     // 60 Hz plant, 50 Hz voltages
      {"JAPAN", 34.5, 13.8, 4.16, 34.5, 13.8, 4.16},  // 60 Hz plant, 60 Hz voltages
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.plant) + " from " + std::to_string(c.line));
    // Each case starts from the design cards' project again, so that the edits and relocated
    // voltages of one case do not become the input of the next.
    UseProject(kDesignCardsProject);
    project_["records"]["2326"]["Country Base"] = "UK";
    project_["records"]["2216"].erase("GpPowerSupplyFrequency");
    json& sets = project_["itemsets"];
    sets["2317"][0]["fields"]["PdTransmissionPrimaryVoltage"] = Voltage(c.line, "KV");
    sets["2318"][0]["fields"]["PdMainSubstationPrimaryVoltage"] = Voltage(c.main, "KV");
    sets["2319"][0]["fields"]["PdUnitSubstationPrimaryVoltage"] = Voltage(c.unit, "KV");
    Relocation& zel = Relocate(c.plant);
    ASSERT_STREQ(zel.context.plantValues.projectFrequency, "");

    EXPECT_EQ(RelocatePdCard(zel.context), 1);

    // A voltage that matches nothing still gets both rows, with its own value in the after column:
    // the second case expects 33.000 beside 33.000 for the line.
    EXPECT_EQ(Report(), kPdHeading + SectionRows("LINE") +
                            VoltageRows("For PD LINE: Line 1", "PdTransmissionPrimaryVoltage",
                                        c.line, c.line, c.newLine) +
                            SectionRows("MAIN") +
                            VoltageRows("For PD MAIN : Main 1", "PdMainSubstationPrimaryVoltage",
                                        c.main, c.main, c.newMain) +
                            SectionRows("UNIT") +
                            VoltageRows("For PD UNIT: Unit 1", "PdUnitSubstationPrimaryVoltage",
                                        c.unit, c.unit, c.newUnit));
    EXPECT_EQ(EntryField(2317, "Line 1", "PdTransmissionPrimaryVoltage"),
              zu::Value::Number(c.newLine, "KV"));
    EXPECT_EQ(EntryField(2318, "Main 1", "PdMainSubstationPrimaryVoltage"),
              zu::Value::Number(c.newMain, "KV"));
    EXPECT_EQ(EntryField(2319, "Unit 1", "PdUnitSubstationPrimaryVoltage"),
              zu::Value::Number(c.newUnit, "KV"));
  }
}

TEST_F(PowerDistributionCardTest, MissingSetsAndEntriesWithoutVoltage) {
  project_["itemsets"].erase("2317");
  // The entry exists but its voltage is a text that is no number. It gets its entry line without
  // voltage rows, and the text must survive unchanged.
  project_["itemsets"]["2318"][0]["fields"] = json{{"PdMainSubstationPrimaryVoltage", "high"}};
  project_["itemsets"].erase("2319");
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocatePdCard(zel.context), 1);

  EXPECT_EQ(Report(), kPdHeading + SectionRows("LINE") + SectionRows("MAIN") +
                          "\n\n ******* For PD MAIN : Main 1 *******" + SectionRows("UNIT"));
  EXPECT_EQ(EntryField(2318, "Main 1", "PdMainSubstationPrimaryVoltage"), zu::Value::Text("high"));
}

// A voltage that begins with a line feed is the store's missing value: no
// voltage to translate, and the entry keeps it.
TEST_F(PowerDistributionCardTest, VoltageBeginningWithALineFeedIsNoVoltage) {
  project_["itemsets"]["2318"][0]["fields"]["PdMainSubstationPrimaryVoltage"] = "\n13.8 KV";
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocatePdCard(zel.context), 1);

  EXPECT_EQ(EntryField(2318, "Main 1", "PdMainSubstationPrimaryVoltage"),
            zu::Value::Text("\n13.8 KV"));
  const std::string report = Report();
  // The entry line followed at once by the UNIT section proves that no voltage rows were written
  // between them. A search is enough here, because the line and unit entries are not what this
  // test is about.
  EXPECT_NE(report.find("\n\n ******* For PD MAIN : Main 1 *******" + SectionRows("UNIT")),
            std::string::npos);
}

class ScheduleCardTest : public DesignCardTest {};

TEST_F(ScheduleCardTest, ClearsTheConstructionStartAndDuration) {
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocatePsCard(zel.context), 1);

  // The before value is passed as text, and the after column is a blank padded to full width
  // because relocation clears these fields.
  auto row = [](const char* field, const char* before) {
    char text[kTextSize];
    FormatText(text, sizeof text, "\n xx |%-40.40s | %21.21s | %21.21s", field, before, " ");
    return std::string(text);
  };
  EXPECT_EQ(Report(),
            kPsHeading + row("PsConstructionStartDay", "1") + row("PsConstructionStartMonth", "6") +
                row("PsConstructionStartYear", "2024") + row("PsTotalConstructionWeeks", "52"));
  // Cleared means stored as a text of one blank, not deleted, so the fields still exist
  // afterwards.
  for (const char* field : {"PsConstructionStartDay", "PsConstructionStartMonth",
                            "PsConstructionStartYear", "PsTotalConstructionWeeks"}) {
    EXPECT_EQ(RecordField(2265, field), zu::Value::Text(" ")) << field;
  }
}

TEST_F(ScheduleCardTest, RetainedScheduleIsUntouched) {
  // Set before Relocate is called, like the edits to the project and the database in the other
  // tests.
  retain_schedule_ = 1;
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocatePsCard(zel.context), 1);

  EXPECT_EQ(
      Report(),
      kPsHeading + "User Selection: Retain Project SChedule Construction Start Date and duration.");
  EXPECT_EQ(RecordField(2265, "PsConstructionStartYear"), zu::Value::Text("2024"));
}

TEST_F(ScheduleCardTest, MissingCardWritesHeadingsOnly) {
  project_["records"].erase("2265");
  Relocation& zel = Relocate("GERMANY");

  // A missing record gives 0, but the heading is already in the report by then. The last check
  // makes sure that trying to clear the fields does not create the record.
  EXPECT_EQ(RelocatePsCard(zel.context), 0);
  EXPECT_EQ(Report(), kPsHeading);
  EXPECT_FALSE(RecordExists(2265));
}

}  // namespace
}  // namespace zel_test
