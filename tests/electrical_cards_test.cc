// Electrical (GELEC) and instrumentation (GINSTR) card relocators.
#include "support/relocation_fixture.h"

namespace zel_test {
namespace {

// The design cards' project, and the two GERMANY values the design cards'
// expectations are worked out for: a currency rate of 0.8 and bored piles.
const std::string kElecHeading = "\n\n--------GELEC Card information--------" + kColumnHeadings;
const std::string kInstrHeading = "\n\n--------GINSTR Card information--------" + kColumnHeadings;

// Adds nothing to the shared fixture; it only gives the electrical tests a suite name of their
// own.
class ElectricalCardTest : public DesignCardTest {};

TEST_F(ElectricalCardTest, FiftyHertzPlantGetsItsVoltagesMetricWireSizesAndCopperCost) {
  Relocation& zel = Relocate("GERMANY");
  ASSERT_EQ(RelocateM1Card(zel.context, zel.wireSize), 1);  // gauge to metric: sizes are converted

  // The units card has to run first, because it fills zel.wireSize, which tells this relocator
  // whether to convert the wire sizes and to which units.
  EXPECT_EQ(RelocateGelecCard(zel.context, zel.wireSize), 1);

  // No copper cost in the card: 2.2 (metric) / 1 (US base) x 2.92 x 0.8.
  const std::string report = Report();
  // The units card has already written to the same report, so the comparison starts at this card's
  // heading. The primary low voltage row shows the rule set's 0.4, although the record ends up
  // with another value.
  EXPECT_EQ(report.substr(report.find("\n\n--------GELEC")),
            kElecHeading + Row(" 47 ", "GpPowerSupplyFrequency", "60", "50") +
                Row(" ST ", "GpTransmissionVoltage", "34.5", "33") +
                Row(" ST ", "GpHighVoltage", "13.8", "11") +
                Row(" ST ", "GpMediumVoltage", "4.16", "3.3") +
                Row(" ST ", "GpPrimaryLowVoltage", "0.48", "0.4") +
                Row(" ST ", "GpControlVoltage", "0.24", "0.23") +
                Row(" ST ", "GpLightingVoltage", "0.24", "0.23") +
                Row(" 47 ", "GpCopperCost", " ", "5.139200 EUR/KG"));

  EXPECT_EQ(RecordField(2216, "GpPowerSupplyFrequency"), zu::Value::Text("50"));
  // Set after the rule set, so the rule set's 0.4 cannot stand.
  EXPECT_EQ(RecordField(2216, "GpPrimaryLowVoltage"), zu::Value::Text(".415"));
  EXPECT_EQ(RecordField(2216, "GpHighVoltage"), zu::Value::Text("11"));
  // The record holds the bare number with empty units; "EUR/KG" appears in the report only. The
  // value is 2.2 x 2.92 x 0.8 = 5.1392.
  const zu::Value copper = RecordField(2216, "GpCopperCost");
  EXPECT_EQ(copper.kind, zu::ValueKind::kNumber);
  EXPECT_EQ(copper.units, "");
  EXPECT_NEAR(copper.number, 2.2 * 2.92 * 0.8, 1e-12);

  // Each gauge size becomes a metric one. The project's gauge 2, about 33.6 square millimetres,
  // becomes 35, and its 4/0, about 107, becomes 120.
  struct Size {
    const char* field;
    const char* metric;
  } sizes[] = {{"GpHVMinimumwiresize", "35"},        {"GpHVMaximumwiresize", "120"},
               {"GpMVMinimumwiresize", "16"},        {"GpMVMaximumwiresize", "150"},
               {"GpLVMinimumwiresize", "4"},         {"GpLVMaximumwiresize", "70"},
               {"GpLightingMinimumwiresize", "2.5"}, {"GpControlminimumwireSize", "1.5"}};
  for (const Size& size : sizes) {
    EXPECT_EQ(RecordField(2216, size.field), zu::Value::Text(size.metric)) << size.field;
  }
}

TEST_F(ElectricalCardTest, SixtyHertzPlantTakesTheSixtyHertzRuleSetOnly) {
  // The project normally has 60 Hz and 0.48, which would make a move to 60 Hz invisible. Starting
  // from 50 Hz values shows that frequency and voltage are really rewritten.
  project_["records"]["2216"]["GpPowerSupplyFrequency"] = "50";
  project_["records"]["2216"]["GpPrimaryLowVoltage"] = "0.415";
  Relocation& zel = Relocate("JAPAN");

  EXPECT_EQ(RelocateGelecCard(zel.context, zel.wireSize), 1);

  EXPECT_EQ(RecordField(2216, "GpPowerSupplyFrequency"), zu::Value::Text("60"));
  EXPECT_EQ(RecordField(2216, "GpPrimaryLowVoltage"), zu::Value::Text("0.48"));
  EXPECT_EQ(RecordField(2216, "GpHighVoltage"), zu::Value::Text("13.8"));
  // The 60 Hz rule set sets no control voltage.
  EXPECT_EQ(RecordField(2216, "GpControlVoltage"), zu::Value::Text("0.24"));
  EXPECT_NE(Report().find(Row(" 47 ", "GpPowerSupplyFrequency", "50", "60")), std::string::npos);
}

TEST_F(ElectricalCardTest, OtherFrequencyLeavesVoltagesWithAMessageAndGoesOn) {
  // The country data must be changed before Relocate. 25 matches neither the 50 Hz nor the 60 Hz
  // rule set, so no voltages can be chosen.
  relocdb_["objects"]["$$$___Country Data - 36"]["GELECCard_GpPowerSupplyFrequency"] = "25";
  project_["records"]["2216"]["GpCopperCost"] = 3;
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocateGelecCard(zel.context, zel.wireSize), 1);

  EXPECT_EQ(host_.Messages(),
            std::vector<std::string>{
                "Unable to identify voltages for the relocated power supply frequency"});
  // The new frequency is stored even though no voltages belong to it, and the voltages keep the
  // project's values. Rows marked ST are the voltage rows, so none may appear.
  EXPECT_EQ(RecordField(2216, "GpPowerSupplyFrequency"), zu::Value::Text("25"));
  EXPECT_EQ(RecordField(2216, "GpPrimaryLowVoltage"), zu::Value::Text("0.48"));
  EXPECT_EQ(RecordField(2216, "GpHighVoltage"), zu::Value::Text("13.8"));
  EXPECT_EQ(Report().find(" ST |"), std::string::npos);
  // Reached only if the relocator carries on after the message. A cost that the card has is just
  // multiplied by the currency rate: 3 x 0.8 = 2.4.
  EXPECT_NEAR(RecordField(2216, "GpCopperCost").number, 3 * 0.8, 1e-12);
}

// Without a cost in the card, the default depends on the country base and the units. EU with
// METRIC gives 2.2 / 6.67 x 2.92 x 0.5 = 0.481559, while UK with METRIC takes neither the 2.2 nor
// a divisor. The lower-case "uk" row checks that case is ignored. A card cost of 0 counts as
// present and stays 0, so it must not be replaced by the default.
TEST_F(ElectricalCardTest, CopperCostDefaultByCountryBaseAndUnitsOrConvertedFromTheCard) {
  struct Case {
    const char* countryBase;
    const char* unitsOfMeasure;
    const char* present;  // nullptr: the card has no copper cost
    double expected;      // at ConvRatePLCUperILCU 0.5
    const char* after;
  } cases[] = {
      {"UK", "METRIC", nullptr, 2.92 * 0.5, "1.460000 EUR/KG"},
      {"uk", "METRIC", nullptr, 2.92 * 0.5, "1.460000 EUR/KG"},
      {"US", "IP", nullptr, 2.92 * 0.5, "1.460000 EUR/LB"},
      {"EU", "METRIC", nullptr, 2.2 / 6.67 * 2.92 * 0.5, "0.481559 EUR/KG"},
      {"JP", "IP", nullptr, 1 / 6.67 * 2.92 * 0.5, "0.218891 EUR/LB"},
      {"ME", "IP", nullptr, 1 / 0.2667 * 2.92 * 0.5, "5.474316 EUR/LB"},
      {"CA", "METRIC", nullptr, 2.2 * 2.92 * 0.5, "3.212000 EUR/KG"},
      {"US", "METRIC", "4", 2.0, "2.000000 EUR/KG"},
      {"US", "METRIC", "0", 0.0, "0.000000 EUR/KG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.countryBase) + " " + c.unitsOfMeasure);
    // Reloads the project for each case; otherwise a copper cost from an earlier case would remain
    // and hide the default.
    UseProject(kDesignCardsProject);
    if (c.present) project_["records"]["2216"]["GpCopperCost"] = std::stod(c.present);
    Relocation& zel = Relocate("GERMANY");
    // These are set after Relocate, so that they replace what it worked out for GERMANY, and
    // before the relocator reads them. One plant location can then serve every row of the table.
    zel.context.basis.countryBase = c.countryBase;
    zel.context.basis.unitsOfMeasure = c.unitsOfMeasure;
    zel.context.factors.ConvRatePLCUperILCU = 0.5;

    EXPECT_EQ(RelocateGelecCard(zel.context, zel.wireSize), 1);

    EXPECT_NEAR(RecordField(2216, "GpCopperCost").number, c.expected, 1e-12);
    EXPECT_NE(Report().find(Row(" 47 ", "GpCopperCost", c.present ? c.present : " ", c.after)),
              std::string::npos);
  }
}

// A card value that begins with a line feed is the store's missing value: the
// copper cost then takes the default, and the report shows it as one blank.
TEST_F(ElectricalCardTest, CopperCostBeginningWithALineFeedIsMissing) {
  project_["records"]["2216"]["GpCopperCost"] = "\n3";
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocateGelecCard(zel.context, zel.wireSize), 1);

  // Reading the text as 3 would give 2.4; the default 5.1392 proves that it was treated as
  // missing.
  EXPECT_NEAR(RecordField(2216, "GpCopperCost").number, 2.2 * 2.92 * 0.8, 1e-12);
  EXPECT_NE(Report().find(Row(" 47 ", "GpCopperCost", " ", "5.139200 EUR/KG")), std::string::npos);
}

TEST_F(ElectricalCardTest, WireSizesMoveOnlyWhenTheUnitsCardChangedUnits) {
  // A gauge plant and gauge units: nothing to convert.
  Relocation& gauge = Relocate("UNITED STATES");
  ASSERT_EQ(RelocateM1Card(gauge.context, gauge.wireSize), 1);
  // Asserted so that the unchanged sizes below are known to come from convert being 0.
  ASSERT_EQ(gauge.wireSize.convert, 0);
  EXPECT_EQ(RelocateGelecCard(gauge.context, gauge.wireSize), 1);
  EXPECT_EQ(RecordField(2216, "GpHVMinimumwiresize"), zu::Value::Text("2"));
  EXPECT_EQ(RecordField(2216, "GpHVMaximumwiresize"), zu::Value::Text("4/0"));

  // Metric sizes at a gauge plant go to the smallest gauge that carries them.
  project_["records"]["2216"]["GpHVMinimumwiresize"] = "35";
  project_["records"]["2216"].erase("GpHVMaximumwiresize");
  // The units card now says metric while the plant uses gauge, which is what makes the units card
  // turn conversion on.
  project_["itemsets"]["2233"][0]["fields"]["UmWireSizeInputUnits"] = "M";
  // The changes to project_ are picked up by this second Relocate, and the units card must then
  // run again to set wireSize for it.
  Relocation& metric = Relocate("UNITED STATES");
  ASSERT_EQ(RelocateM1Card(metric.context, metric.wireSize), 1);
  ASSERT_EQ(metric.wireSize.convert, 1);
  ASSERT_STREQ(metric.wireSize.units, "A");
  EXPECT_EQ(RelocateGelecCard(metric.context, metric.wireSize), 1);
  // 35 square millimetres is more than gauge 2 carries (about 33.6), so the next larger gauge, 1,
  // is chosen.
  EXPECT_EQ(RecordField(2216, "GpHVMinimumwiresize"), zu::Value::Text("1"));
  // A size the card lacks stays absent.
  EXPECT_EQ(RecordField(2216, "GpHVMaximumwiresize").kind, zu::ValueKind::kNone);
}

TEST_F(ElectricalCardTest, WireSizeBeginningWithALineFeedIsNoSize) {
  project_["records"]["2216"]["GpLVMinimumwiresize"] = "\n12";
  Relocation& zel = Relocate("GERMANY");
  ASSERT_EQ(RelocateM1Card(zel.context, zel.wireSize), 1);
  // Conversion must be on, or the untouched size below would prove nothing.
  ASSERT_EQ(zel.wireSize.convert, 1);

  EXPECT_EQ(RelocateGelecCard(zel.context, zel.wireSize), 1);

  // The value stays exactly as it was, line feed included, and causes no message. The next size is
  // still converted, so one unusable size does not stop the others.
  EXPECT_EQ(RecordField(2216, "GpLVMinimumwiresize"), zu::Value::Text("\n12"));
  EXPECT_EQ(RecordField(2216, "GpLVMaximumwiresize"), zu::Value::Text("70"));
  EXPECT_TRUE(host_.Messages().empty());
}

TEST_F(ElectricalCardTest, MissingCardWritesHeadingsOnly) {
  project_["records"].erase("2216");
  Relocation& zel = Relocate("GERMANY");

  // Returns 0 after the headings. The absent record must not be created by writing the new values
  // into it.
  EXPECT_EQ(RelocateGelecCard(zel.context, zel.wireSize), 0);
  EXPECT_EQ(Report(), kElecHeading);
  EXPECT_FALSE(RecordExists(2216));
}

class InstrumentationCardTest : public DesignCardTest {};

TEST_F(InstrumentationCardTest, DesignLevelOfThePlantLocation) {
  // A line feed inside a value does not make it missing, unlike one at the start; the report shows
  // it as a blank so that the row stays on one line.
  project_["records"]["2215"]["GpPipingInstrumentDesignLevel"] = "STAN\nDARD";
  Relocation& zel = Relocate("GERMANY");

  EXPECT_EQ(RelocateGinstrCard(zel.context), 1);

  EXPECT_EQ(Report(),
            kInstrHeading + Row(" 47 ", "GpPipingInstrumentDesignLevel", "STAN DARD", "DETAILED"));
  EXPECT_EQ(RecordField(2215, "GpPipingInstrumentDesignLevel"), zu::Value::Text("DETAILED"));
}

TEST_F(InstrumentationCardTest, RunsWithoutAPlantRelocationOnThePresentLocation) {
  // The plant stays in the US (code 66), whose data has no design level.
  Relocation& zel = Relocate(kRetainSentinel, "GERMANY");
  // Confirms that only the engineering location moved. The relocator has to run all the same,
  // since it does not depend on the plant being relocated.
  ASSERT_EQ(zel.context.plant.relocated, 0);

  EXPECT_EQ(RelocateGinstrCard(zel.context), 1);

  // With no design level in the location's data, the old STANDARD is replaced by a single blank;
  // it is not kept.
  EXPECT_EQ(RecordField(2215, "GpPipingInstrumentDesignLevel"), zu::Value::Text(" "));
  EXPECT_EQ(Report(),
            kInstrHeading + Row(" 47 ", "GpPipingInstrumentDesignLevel", "STANDARD", " "));
}

TEST_F(InstrumentationCardTest, MissingCardWritesHeadingsOnly) {
  project_["records"].erase("2215");
  Relocation& zel = Relocate("GERMANY");

  // As with the electrical card, a missing record gives 0 and leaves the headings alone in the
  // report.
  EXPECT_EQ(RelocateGinstrCard(zel.context), 0);
  EXPECT_EQ(Report(), kInstrHeading);
}

}  // namespace
}  // namespace zel_test
