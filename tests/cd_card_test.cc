// Contractor data (CD) relocator: workforce references set to 1 and
// contingencies combined by root-sum-square with the new locations' ones.
#include <gtest/gtest.h>

#include <optional>

#include "support/relocation_fixture.h"

namespace zel_test {
namespace {

// The cost cards' project, and the two GERMANY values the cost cards'
// expectations are worked out for: a currency that levels nothing and a
// productivity of 95.
using CDCard = CostCardTest;

// Item set number of the contractor data, used as the key under "itemsets" in the project.
constexpr int kCD = 2302;
// Opens the report as soon as one location is relocated, even when there is no contractor to list.
const std::string kHeader =
    "\n\n--------CD Card information--------"
    "\nZEQ#|                                         |                Before |      After "
    "Relocation";

// With null for both locations the relocator answers 1 and leaves the report empty, without even
// the header.
TEST_F(CDCard, NeitherLocationRelocatedWritesNothing) {
  ItemSet(kCD) = json::parse(R"([{ "name": "Contractor 1",
      "fields": { "CsEngineeringWorkforceNumber": "2", "CsEngineeringContingencyPercent": 6 } }])");
  const json before = project_["itemsets"]["2302"];
  EXPECT_EQ(RelocateCdCard(Relocate(nullptr, nullptr).context), 1);
  EXPECT_EQ(Report(), "");
  EXPECT_EQ(ExportedItemSet(kCD), before);
}

// Engineering side alone: the present percent p and the engineering
// location's confidence-level contingency c.
struct EngineeringCase {
  // No value leaves the field out of the entry, which is not the same as 0: an absent percent
  // takes the level, an exact 0 stays 0.
  std::optional<double> present;
  // No value leaves the slot out of the location's country data, and the level then counts as 0.
  std::optional<double> level;
  double stored;
  // 0 when the entry had no contingency percent to read, 1 when it had one, an exact 0 included.
  int result;
  std::string rows;  // the contingency row and level line, when written
};

// The stored percent is the square root of p squared plus c squared. 6 and 8 give the root of 36 +
// 64, which is 10; -3 and 4 give 5, so the sign is lost; an absent percent counts as 0 and takes
// the level, here 10; without a level 6 stays 6.
TEST_F(CDCard, EngineeringContingencyCombinedByRootSumSquare) {
  const EngineeringCase cases[] = {
      {std::nullopt, 10, 10, 0,
       "\n 51 |CsEngineeringContingencyPercent          |                 0.000 |                "
       "10.000"
       "\n(Engr LocationCDCard_ENGR_CONTBASEDONCONFLEVEL = 10.00)"},
      {6, 8, 10, 1,
       "\n 51 |CsEngineeringContingencyPercent          |                 6.000 |                "
       "10.000"
       "\n(Engr LocationCDCard_ENGR_CONTBASEDONCONFLEVEL = 8.00)"},
      {-3, 4, 5, 1,
       "\n 51 |CsEngineeringContingencyPercent          |                -3.000 |                 "
       "5.000"
       "\n(Engr LocationCDCard_ENGR_CONTBASEDONCONFLEVEL = 4.00)"},
      {6, std::nullopt, 6, 1,
       "\n 51 |CsEngineeringContingencyPercent          |                 6.000 |                 "
       "6.000"
       "\n(Engr LocationCDCard_ENGR_CONTBASEDONCONFLEVEL = 0.00)"},
      // An exact 0 stays, with no row and no level line.
      {0, 8, 0, 1, ""},
  };
  for (const EngineeringCase& c : cases) {
    SCOPED_TRACE(c.rows);
    Restart();
    // The construction fields are filled as well, so that the checks below can show they are left
    // alone.
    json fields = {{"CsEngineeringWorkforceNumber", "2"},
                   {"CsConstructionWorkforceNumber", "3"},
                   {"CsConstructionContingencyPercent", 7}};
    if (c.present) fields["CsEngineeringContingencyPercent"] = *c.present;
    ItemSet(kCD) = json::array({{{"name", "Contractor 1"}, {"fields", fields}}});
    // The level goes to the United Kingdom because the run below names it as the engineering
    // location and gives no plant.
    if (c.level) CountryData("UNITED KINGDOM")["CDCard_ENGR_CONTBASEDONCONFLEVEL"] = *c.level;

    EXPECT_EQ(RelocateCdCard(Relocate(nullptr, "UNITED KINGDOM").context), c.result);

    const json entry = EntryFields(ExportedItemSet(kCD), "Contractor 1");
    // Set to 1 in every case, also where the contingency itself does not change.
    EXPECT_EQ(entry["CsEngineeringWorkforceNumber"], "1");
    EXPECT_DOUBLE_EQ(entry["CsEngineeringContingencyPercent"].get<double>(), c.stored);
    // The construction side belongs to the plant location, which stays.
    EXPECT_EQ(entry["CsConstructionWorkforceNumber"], "3");
    EXPECT_EQ(entry["CsConstructionContingencyPercent"], 7);
    // Compares the whole report, so a stray row fails too. For the exact 0, c.rows is empty and
    // the report must end after the EWF line.
    EXPECT_EQ(Report(), kHeader +
                            "\n\n ******* For Contractor: Contractor 1 *******"
                            "\nEWF set to 1, because Engineering location is relocated" +
                            c.rows);
  }
}

// A contingency that begins with a line feed is the store's missing value: it
// is absent, not the number after the line feed.
TEST_F(CDCard, ContingencyBeginningWithALineFeedIsAbsent) {
  ItemSet(kCD) = json::array(
      {{{"name", "Contractor 1"}, {"fields", {{"CsEngineeringContingencyPercent", "\n6"}}}}});
  CountryData("UNITED KINGDOM")["CDCard_ENGR_CONTBASEDONCONFLEVEL"] = 8;

  // The result 0 is the one for an absent percent. Had the 6 been read, the result would be 1 and
  // the stored value 10 instead of 8.
  EXPECT_EQ(RelocateCdCard(Relocate(nullptr, "UNITED KINGDOM").context), 0);

  const json entry = EntryFields(ExportedItemSet(kCD), "Contractor 1");
  EXPECT_DOUBLE_EQ(entry["CsEngineeringContingencyPercent"].get<double>(), 8);
  EXPECT_NE(Report().find("\n 51 |CsEngineeringContingencyPercent          |                 "
                          "0.000 |                 8.000"),
            std::string::npos);
}

// Only the plant moves, with a level of 4. Contractor 1 has construction 3, so the root of 9 + 16
// gives 5. Contractor 2 has material 3, which also gives 5, and no construction percent, which
// becomes 4.
TEST_F(CDCard, PlantSideCombinesMaterialAndConstructionAndAppliesTheRuleSet) {
  ItemSet(kCD) = json::parse(R"([
    { "name": "Contractor 1", "fields": { "CsEngineeringWorkforceNumber": "2",
        "CsEngineeringContingencyPercent": 6, "CsConstructionWorkforceNumber": "3",
        "CsMaterialContingencyPercent": 0, "CsConstructionContingencyPercent": 3 } },
    { "name": "Contractor 2", "fields": { "CsMaterialContingencyPercent": 3 } }
  ])");
  CountryData("GERMANY")["CDCard_MTRLCONSTR_CONTBASEDONCONFLEVEL"] = 4;
  // Must have no effect, as the engineering location is not relocated: Contractor 1 keeps its 6
  // percent and its workforce number 2.
  CountryData("UNITED KINGDOM")["CDCard_ENGR_CONTBASEDONCONFLEVEL"] = 8;
  // The fields of this rule set are written to each contractor, here a scope that neither entry
  // had before.
  relocdb_["objects"]["###___RelocSet_CDCard_PL_ToRules"] = {{"CsContractorScope", "ALL"}};

  // The last construction contingency read (Contractor 2) found nothing.
  EXPECT_EQ(RelocateCdCard(Relocate("GERMANY", nullptr).context), 0);

  const json set = ExportedItemSet(kCD);
  const json first = EntryFields(set, "Contractor 1");
  EXPECT_EQ(first["CsEngineeringWorkforceNumber"], "2");
  EXPECT_EQ(first["CsEngineeringContingencyPercent"], 6);
  EXPECT_EQ(first["CsConstructionWorkforceNumber"], "1");
  // An exact 0 stays 0 here as on the engineering side, and gets no row in the report, while an
  // absent percent would have become 4.
  EXPECT_EQ(first["CsMaterialContingencyPercent"], 0);
  EXPECT_DOUBLE_EQ(first["CsConstructionContingencyPercent"].get<double>(), 5);
  EXPECT_EQ(first["CsContractorScope"], "ALL");
  const json second = EntryFields(set, "Contractor 2");
  EXPECT_DOUBLE_EQ(second["CsMaterialContingencyPercent"].get<double>(), 5);
  EXPECT_DOUBLE_EQ(second["CsConstructionContingencyPercent"].get<double>(), 4);

  EXPECT_EQ(Report(), kHeader +
                          "\n\n ******* For Contractor: Contractor 1 *******"
                          "\n\nCWF set to 1, because Plant location is relocated"
                          "\n 51 |CsConstructionContingencyPercent         |                 "
                          "3.000 |                 5.000"
                          "\n(Plant Location CDCard_MTRLCONSTR_CONTBASEDONCONFLEVEL = 0.00)"
                          "\n ST |CsContractorScope                        |                   "
                          "    |                   ALL"
                          "\n\n ******* For Contractor: Contractor 2 *******"
                          "\n\nCWF set to 1, because Plant location is relocated"
                          "\n 51 |CsMaterialContingencyPercent             |                 "
                          "3.000 |                 5.000"
                          "\n 51 |CsConstructionContingencyPercent         |                 "
                          "0.000 |                 4.000"
                          "\n(Plant Location CDCard_MTRLCONSTR_CONTBASEDONCONFLEVEL = 4.00)"
                          "\n ST |CsContractorScope                        |                   "
                          "    |                   ALL");
}

// An empty item set and a missing one both leave just the header in the report, and only the
// result tells them apart: 1 for the empty set, 0 for the missing one.
TEST_F(CDCard, NoContractorsOrNoCard) {
  {
    Restart();
    ItemSet(kCD) = json::array();
    EXPECT_EQ(RelocateCdCard(Relocate("GERMANY", "UNITED KINGDOM").context), 1);
    EXPECT_EQ(Report(), kHeader);
  }
  {
    Restart();
    EXPECT_EQ(RelocateCdCard(Relocate("GERMANY", "UNITED KINGDOM").context), 0);
    EXPECT_EQ(Report(), kHeader);
    // The run must not create the item set when the project has none.
    EXPECT_TRUE(ExportedItemSet(kCD).is_null());
  }
}

}  // namespace
}  // namespace zel_test
