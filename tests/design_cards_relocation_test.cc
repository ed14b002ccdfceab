// The design-card relocators inside a whole relocation: skipped when
// the plant stays, and run in Process order when a US project on a 60 Hz
// supply moves to a 50 Hz metric location.
#include "support/relocation_fixture.h"

namespace zel_test {
namespace {

// The design cards' project, and the two GERMANY values the design cards'
// expectations are worked out for: a currency rate of 0.8 and bored piles.
using DesignCardsRelocationTest = DesignCardTest;

TEST_F(DesignCardsRelocationTest, PlantRelocatorsDoNothingWhenThePlantStays) {
  struct Relocator {
    const char* name;
    int (*run)(Relocation& zel);
  } relocators[] = {
      {"M1", [](Relocation& zel) { return RelocateM1Card(zel.context, zel.wireSize); }},
      {"GEQUIP", [](Relocation& zel) { return RelocateGequipCard(zel.context); }},
      {"GCIVIL", [](Relocation& zel) { return RelocateGcivilCard(zel.context); }},
      {"GSTEEL", [](Relocation& zel) { return RelocateGsteelCard(zel.context); }},
      {"GELEC", [](Relocation& zel) { return RelocateGelecCard(zel.context, zel.wireSize); }},
      {"AREA", [](Relocation& zel) { return RelocateAreaCard(zel.context); }},
      {"PD", [](Relocation& zel) { return RelocatePdCard(zel.context); }},
      {"PS", [](Relocation& zel) { return RelocatePsCard(zel.context); }},
  };
  Relocation& zel = Relocate(kRetainSentinel, "GERMANY");
  ASSERT_EQ(zel.context.plant.relocated, 0);
  const json before = ExportedProject();

  for (const Relocator& relocator : relocators) {
    EXPECT_EQ(relocator.run(zel), 1) << relocator.name;
    EXPECT_EQ(Report(), "") << relocator.name;
  }
  EXPECT_EQ(ExportedProject(), before);
}

TEST_F(DesignCardsRelocationTest, SixtyHertzUsProjectToFiftyHertzMetricLocation) {
  Relocation& zel = Relocate("GERMANY", "GERMANY");

  EXPECT_EQ(zel.object->Process(), 1);

  // Each card's section, in Process order.
  const std::string report = Report();
  const char* sections[] = {
      "\n\n--------M1 Card information--------",     "\n 42 |GpVesselDesignCode",
      "\n\n--------GCIVIL Card information--------", "\n\n--------GSTEEL Card information--------",
      "\n\n--------GELEC Card information--------",  "\n\n--------ESCN Card information--------",
      "\n\n--------Area Card information--------",   "\n\n--------PD Card information--------",
      "\n\n--------PS Card information--------",
  };
  std::size_t at = 0;
  for (const char* section : sections) {
    const std::size_t found = report.find(section, at);
    ASSERT_NE(found, std::string::npos) << section;
    at = found + 1;
  }
  EXPECT_EQ(report.find("GINSTR"), std::string::npos);

  EXPECT_EQ(EntryField(2233, "Special Units", "UmWireSizeInputUnits"), zu::Value::Text("M"));
  EXPECT_EQ(EntryField(2233, "Special Units", "UmDriverPowerInputUnits"), zu::Value::Text("KW"));
  EXPECT_EQ(RecordField(2210, "GpVesselDesignCode"), zu::Value::Text("CODE-DE"));
  EXPECT_EQ(RecordField(2214, "GpTypeBConcreteCost"), zu::Value::Number(100, "EUR/M3"));
  EXPECT_EQ(RecordField(2214, "GpTypeAConcreteCost").kind, zu::ValueKind::kNone);
  EXPECT_EQ(RecordField(2254, "GpSteelFinishType"), zu::Value::Text("GALVANIZED"));
  EXPECT_EQ(RecordField(2216, "GpPowerSupplyFrequency"), zu::Value::Text("50"));
  EXPECT_EQ(RecordField(2216, "GpPrimaryLowVoltage"), zu::Value::Text(".415"));
  // The units card ran first, so the electrical card converts its sizes.
  EXPECT_EQ(RecordField(2216, "GpHVMinimumwiresize"), zu::Value::Text("35"));
  EXPECT_EQ(RecordField(2278, "GpEscalationBaseYear"), zu::Value::Text("2021"));
  EXPECT_EQ(AreaField("Area 2", "ArSoilType"), zu::Value::Text("SOFT CLAY"));
  EXPECT_EQ(EntryField(2317, "Line 1", "PdTransmissionPrimaryVoltage"),
            zu::Value::Number(33, "KV"));
  EXPECT_EQ(RecordField(2265, "PsConstructionStartYear"), zu::Value::Text(" "));
  // The instrumentation card is the host's to relocate.
  EXPECT_EQ(RecordField(2215, "GpPipingInstrumentDesignLevel"), zu::Value::Text("STANDARD"));
}

}  // namespace
}  // namespace zel_test
