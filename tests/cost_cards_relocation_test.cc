// A whole relocation (Process) of a project with several workforces, crafts,
// contractors, engineering phases and disciplines, drawing counts, rental items
// and location-index ranges: the cost cards end as the new locations make them,
// and their report sections follow the relocation sequence.
#include <gtest/gtest.h>

#include <cmath>

#include "support/relocation_fixture.h"

namespace zel_test {
namespace {

// The cost cards' project, and the two GERMANY values the cost cards'
// expectations are worked out for: a currency that levels nothing and a
// productivity of 95.
using CostCardsRelocation = CostCardTest;

TEST_F(CostCardsRelocation, ProcessRebuildsEveryCostCardInSequence) {
  ItemSet(2307) = json::parse(R"([
    { "name": "Item 1", "fields": { "CwWorkforceNumber": "1", "CwProductivityPercentAllCrafts": 100 } },
    { "name": "Item 2", "fields": { "CwWorkforceNumber": "2" } },
    { "name": "Item 3", "fields": { "CwWorkforceNumber": "3" } }
  ])");
  ItemSet(2309) = json::parse(R"([
    { "name": "Item 1", "fields": { "CwWorkforceNumber": "2", "CwCraftCode": "10" } }
  ])");
  ItemSet(2302) = json::parse(R"([
    { "name": "Contractor 1", "fields": { "CsEngineeringWorkforceNumber": "2",
        "CsEngineeringContingencyPercent": 6, "CsConstructionWorkforceNumber": "3",
        "CsMaterialContingencyPercent": 3, "CsConstructionContingencyPercent": 0 } },
    { "name": "Contractor 2", "fields": { "CsEngineeringContingencyPercent": 0 } }
  ])");
  ItemSet(2312) = json::parse(R"([{ "name": "Item 1", "fields": { "EnEngineeringPhase": "Q" } }])");
  ItemSet(2311) = json::parse(R"([{ "name": "Item 1", "fields": { "EnEngineeringPhase": "Q" } }])");
  ItemSet(2324) = json::parse(R"([
    { "name": "Item 1", "fields": { "EnDrawingType": "PID", "EnHoursPerDrawing": 40 } },
    { "name": "Item 2", "fields": { "EnDrawingType": "ISO", "EnHoursPerDrawing": 12 } }
  ])");
  ItemSet(2315) =
      json::parse(R"([{ "name": "Item 1", "fields": { "ErRentalEquipmentNumber": "9" } }])");
  project_["indexing"] =
      json::parse(R"([{ "name": "Item 1", "fields": { "IxLocationDescription": "Old" } }])");

  json& plant = CountryData("GERMANY");
  plant["ERCard_ConstructionTechnologyLevel"] = "2";
  plant["CDCard_MTRLCONSTR_CONTBASEDONCONFLEVEL"] = 4;
  plant["W1Card_CwNumberShifts"] = "2";
  plant["WCard(Indirects)"] = "est";
  plant["W2Card_CwCraftCode"] = {"10", "15", "20", "30"};
  plant["W2Card_CwCraftWageRate"] = {"20", " ", "22", "24"};
  plant["X4 LOCCard_IxLocationDescription"] = {"Piping", "Civil"};
  plant["X4 LOCCard_IxLocationFromCodeOfAccount"] = {"100", "200"};
  plant["X4 LOCCard_IxLocationToCodeOfAccount"] = {"199", "299"};
  plant["X4 LOCCard_IxBaseLocationIndex"] = {"1.0", "1.0"};
  plant["X4 LOCCard_IxConstructionLocationIndex_US"] = {"1.1", "1.2"};
  relocdb_["objects"]["###___ERCard_ConstructionTechnologyLevel"] = {
      {"ERCard_ErRentalEquipmentNumber_2", {"101", "205"}},
      {"ERCard_ErRentalItemDescription_2", {"CRANE", "HOIST"}}};

  json& engr = CountryData("UNITED KINGDOM");
  engr["CDCard_ENGR_CONTBASEDONCONFLEVEL"] = 8;
  engr["EN PCard_EnEngineeringPhase"] = {"*", "B"};
  engr["EN PCard_EnExpensesPercentLabor"] = {"10", "11"};
  engr["EN PCard_EnPayrollBurdenPercentLabor"] = {"40", "41"};
  engr["EN PCard_EnIndirectsPercentLabor"] = {"20", "21"};
  engr["EN DCard_EnEngineeringPhase"] = {"B", "B", "D"};
  engr["EN DCard_EnEngineeringDiscipline"] = {"PIPING", "CIVIL", "ELEC"};
  engr["EN DCard_EnEngineeringDisciplineWageRate"] = {"10", "20", "30"};

  Relocation& zel = Relocate("GERMANY", "UNITED KINGDOM");
  // Plant 2.0 and engineering 0.5 units per base unit.
  ASSERT_DOUBLE_EQ(zel.context.factors.ConvRatePLCUperELCU, 4);
  zel.object->Process();
  const json document = ExportedProject();
  const json& sets = document["itemsets"];

  // One workforce, numbered 1.
  ASSERT_EQ(EntryNames(sets["2307"]), (std::vector<std::string>{"Item 1"}));
  EXPECT_EQ(EntryFields(sets["2307"], "Item 1")["CwWorkforceNumber"], "1");
  EXPECT_EQ(EntryFields(sets["2307"], "Item 1")["CwIndirects"], " ");

  // Crafts renumbered without the gap of the craft that has no rate.
  const json& crafts = sets["2309"];
  ASSERT_EQ(EntryNames(crafts), (std::vector<std::string>{"Item 1", "Item 2", "Item 3"}));
  EXPECT_EQ(EntryFields(crafts, "Item 2")["CwCraftCode"], "20");
  EXPECT_EQ(EntryFields(crafts, "Item 3")["CwWorkforceNumber"], "1");

  // Contingencies by root-sum-square; exact zeros stay; workforces point at 1.
  const json first = EntryFields(sets["2302"], "Contractor 1");
  EXPECT_EQ(first["CsEngineeringWorkforceNumber"], "1");
  EXPECT_EQ(first["CsConstructionWorkforceNumber"], "1");
  EXPECT_DOUBLE_EQ(first["CsEngineeringContingencyPercent"].get<double>(), 10);
  EXPECT_DOUBLE_EQ(first["CsMaterialContingencyPercent"].get<double>(), 5);
  EXPECT_EQ(first["CsConstructionContingencyPercent"], 0);
  EXPECT_EQ(EntryFields(sets["2302"], "Contractor 2")["CsEngineeringContingencyPercent"], 0);

  // Engineering cards of the engineering location, rates in the plant currency.
  EXPECT_EQ(EntryNames(sets["2312"]), (std::vector<std::string>{"Item 1", "Item 2"}));
  EXPECT_EQ(EntryNames(sets["2311"]), (std::vector<std::string>{"Item 1", "Item 2", "Item 3"}));
  EXPECT_EQ(EntryFields(sets["2311"], "Item 3")["EnEngineeringDisciplineWageRate"],
            json({{"value", 120.0}, {"units", "EUR"}}));
  for (const json& drawing : sets["2324"])
    EXPECT_FALSE(drawing["fields"].contains("EnHoursPerDrawing"));

  EXPECT_EQ(EntryNames(sets["2315"]), (std::vector<std::string>{"Item 1", "Item 2"}));
  EXPECT_EQ(EntryNames(document["indexing"]), (std::vector<std::string>{"Item 1", "Item 2"}));
  EXPECT_EQ(EntryFields(document["indexing"], "Item 2")["IxConstructionLocationIndex"], "1.2");

  // The cost-card sections follow the relocation sequence.
  const std::string report = Report();
  std::size_t previous = 0;
  for (const char* card : {"ER", "CD", "ENP", "END", "DRWG COUNT", "W1", "W2", "X4LOC"}) {
    SCOPED_TRACE(card);
    const std::size_t at =
        report.find("\n\n--------" + std::string(card) + " Card information--------");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(at, previous);
    previous = at;
  }
}

}  // namespace
}  // namespace zel_test
