// Wage-rate relocators: the general wage-rate card (W1) rebuilt as the single
// workforce 1, the craft entries pointed at it (W3), and the craft wage-rate
// card (W2) rebuilt from the new plant location.
#include <gtest/gtest.h>

#include <optional>

#include "support/relocation_fixture.h"

namespace zel_test {
namespace {

// The cost cards' project, and the two GERMANY values the cost cards'
// expectations are worked out for: a currency that levels nothing and a
// productivity of 95.
using W1Card = CostCardTest;
using W3Card = CostCardTest;
using W2Card = CostCardTest;

// Item-set numbers of the two cards. RelocateW3Card has its effect in set 2309 as well: it edits
// the craft entries there, while RelocateW2Card replaces them.
constexpr int kW1 = 2307;
constexpr int kW2 = 2309;

// Shared by the W1 and W2 report expectations. It starts with a line feed and ends without one,
// because each piece of report text brings its own leading line feed.
const std::string kColumnHeading =
    "\nZEQ#|                                         |                Before |      After "
    "Relocation";

// The old card. Workforce 1 carries 3 shifts so that a value left over from it could not be
// mistaken for the 2 shifts written by the rebuild.
const json kThreeWorkforces = json::parse(R"([
  { "name": "Item 1", "fields": { "CwWorkforceNumber": "1", "CwNumberShifts": "3" } },
  { "name": "Item 2", "fields": { "CwWorkforceNumber": "2" } },
  { "name": "Item 3", "fields": { "CwWorkforceNumber": "3" } }
])");

// With a null plant location each of the three steps returns 1 and leaves its entries as they
// were. Even the headings and the "Deleted" line stay out of the report, so the check for a
// relocated plant has to come before any output or deletion.
TEST_F(W1Card, PlantNotRelocatedWritesNothing) {
  ItemSet(kW1) = kThreeWorkforces;
  ItemSet(kW2) = json::parse(R"([{ "name": "Item 1", "fields": { "CwWorkforceNumber": "2" } }])");
  // Copied before the relocators run, so that the export is compared with the input and not with
  // itself.
  const json crafts = project_["itemsets"]["2309"];
  Relocation& zel = Relocate(nullptr, "UNITED KINGDOM");
  EXPECT_EQ(RelocateW1Card(zel.context), 1);
  EXPECT_EQ(RelocateW3Card(zel.context), 1);
  EXPECT_EQ(RelocateW2Card(zel.context), 1);
  EXPECT_EQ(Report(), "");
  EXPECT_EQ(ExportedItemSet(kW1), kThreeWorkforces);
  EXPECT_EQ(ExportedItemSet(kW2), crafts);
  EXPECT_TRUE(host_.lines().empty());
}

// One pass with every plant slot filled. The old entries are deleted, a single Item 1 is written
// for workforce 1, and the fields of the rule set follow last.
TEST_F(W1Card, ThreeWorkforcesBecomeWorkforceOneOfThePlantLocation) {
  ItemSet(kW1) = kThreeWorkforces;
  json& data = CountryData("GERMANY");
  // Money is divided by this leveler: the helper rate of 25 becomes 25 / 2.0 = 12.5, stored as the
  // text 12.500000. The percentages and hours are not touched by it.
  data["CurrencyLeveler_US"] = 2.0;
  // Shifts are stored as a whole number with the fraction cut off, not rounded: 2.5 gives 2.
  data["W1Card_CwNumberShifts"] = "2.5";
  data["W1Card_CwProductivityAdjustment"] = "1.1";
  data["WCard(Indirects)"] = "est";
  data["W1Card_CwStandardWorkWeek"] = "40";
  data["W1Card_CwOvertime"] = "5";
  data["W1Card_CwOvertimeRatePercentStandard"] = "150";
  data["W1Card_CwForemanWagePercentCraftRate"] = "110";
  data["W1Card_CwHelperWageRate"] = 25;
  // Fields from this rule set are added to the same entry after the computed ones, and their
  // report row is marked ST.
  relocdb_["objects"]["###___RelocSet_W1Card_ToRules"] = {{"CwShiftPattern", "DAY"}};
  Relocation& zel = Relocate("GERMANY", "UNITED KINGDOM");
  // The productivity of 95 comes from the fixture and not from this test. If it changed, the
  // expected field and its report row would both be wrong, so the test stops here first.
  ASSERT_DOUBLE_EQ(zel.context.factors.plantProductivity, 95);
  EXPECT_EQ(RelocateW1Card(zel.context), 1);

  // Comparing the whole set also proves that Items 2 and 3 are gone. Productivity is the one field
  // stored as a value with units; the others are plain texts.
  EXPECT_EQ(ExportedItemSet(kW1), json::parse(R"([
    { "name": "Item 1", "fields": {
        "CwWorkforceNumber": "1", "CwNumberShifts": "2", "CwProductivityAdjustment": "1.1",
        "CwIndirects": " ", "CwStandardWorkWeek": "40", "CwOvertime": "5",
        "CwOvertimeRatePercentStandard": "150", "CwForemanWagePercentCraftRate": "110",
        "CwHelperWageRate": "12.500000",
        "CwProductivityPercentAllCrafts": { "value": 95, "units": "PERCENT" },
        "CwShiftPattern": "DAY" } }
  ])"));
  // Rows appear in the order in which the fields are written. The Before column is blank because
  // the old entries are deleted first, and productivity is shown with two decimals although the
  // field holds the number 95. The check note follows directly after its row.
  EXPECT_EQ(Report(), "\n\n--------W1 Card information--------" + kColumnHeading +
                          "\nDeleted any previously existing W1 card information.\n"
                          "\n\n ******* For Workforce: Item 1 *******"
                          "\n 47 |CwNumberShifts                           |                   "
                          "    |                     2"
                          "\n 34 |CwProductivityAdjustment                 |                   "
                          "    |                   1.1"
                          "\n 30 |CwIndirects                              |                   "
                          "    |                      "
                          "\n 34 |CwStandardWorkWeek                       |                   "
                          "    |                    40"
                          "\n 34 |CwOvertime                               |                   "
                          "    |                     5"
                          "\n 34 |CwOvertimeRatePercentStandard            |                   "
                          "    |                   150"
                          "\n 34 |CwForemanWagePercentCraftRate            |                   "
                          "    |                   110"
                          "\n 34 |CwHelperWageRate                         |                   "
                          "    |             12.500000"
                          "\n 34 |CwProductivityPercentAllCrafts           |                   "
                          "    |                 95.00"
                          "\nCheck with Dr. Ulo: W1 productivity percent all crafts\n"
                          "\n ST |CwShiftPattern                           |                   "
                          "    |                   DAY");
  EXPECT_TRUE(host_.lines().empty());
}

// An optional without a value means that the slot is absent from the country data, which differs
// from a slot holding a single blank. Both must lead to the same stored texts.
struct ShiftsAndIndirectsCase {
  std::optional<std::string> shifts, indirects;
  std::string stored_shifts, stored_indirects;
};

// Shifts are read as a leading integer: " 3" gives 3 and "abc" gives 0, but a blank or missing
// text stays blank instead of turning into 0. For indirects just the exact lower-case "est" gives
// a blank; "estimate" and "EST" give "-" like a missing slot.
TEST_F(W1Card, ShiftsAndIndirectsFromThePlantTexts) {
  const ShiftsAndIndirectsCase cases[] = {
      {"2.5", "est", "2", " "}, {"abc", "estimate", "0", "-"},          {" 3", " ", "3", "-"},
      {" ", "EST", " ", "-"},   {std::nullopt, std::nullopt, " ", "-"},
  };
  for (const ShiftsAndIndirectsCase& c : cases) {
    SCOPED_TRACE(c.shifts.value_or("(missing)") + " / " + c.indirects.value_or("(missing)"));
    // Needed for the last case, which sets neither slot and would otherwise still find the blank
    // and the "EST" of the case before it.
    Restart();
    json& data = CountryData("GERMANY");
    if (c.shifts) data["W1Card_CwNumberShifts"] = *c.shifts;
    if (c.indirects) data["WCard(Indirects)"] = *c.indirects;
    EXPECT_EQ(RelocateW1Card(Relocate("GERMANY", "UNITED KINGDOM").context), 1);
    const json fields = EntryFields(ExportedItemSet(kW1), "Item 1");
    EXPECT_EQ(fields["CwNumberShifts"], c.stored_shifts);
    // A missing slot blanks its field but does not drop it: the field is present with a single
    // blank.
    EXPECT_EQ(fields["CwIndirects"], c.stored_indirects);
    // Every other plant slot is missing, so each field is blanked.
    EXPECT_EQ(fields["CwHelperWageRate"], " ");
    EXPECT_EQ(fields["CwOvertime"], " ");
  }
}

// The line feed is replaced one for one, so "40\nHOURS" keeps its length as "40 HOURS". This holds
// for the stored field and for the report, where a raw line feed would split the row in two.
TEST_F(W1Card, LineFeedsInPlantTextsBecomeBlanks) {
  CountryData("GERMANY")["W1Card_CwStandardWorkWeek"] = "40\nHOURS";
  EXPECT_EQ(RelocateW1Card(Relocate("GERMANY", "UNITED KINGDOM").context), 1);
  EXPECT_EQ(EntryFields(ExportedItemSet(kW1), "Item 1")["CwStandardWorkWeek"], "40 HOURS");
  EXPECT_NE(Report().find("\n 34 |CwStandardWorkWeek                       |                   "
                          "    |              40 HOURS"),
            std::string::npos);
}

TEST_F(W1Card, NoProductivityFieldWithoutAPlantProductivity) {
  Relocation& zel = Relocate("GERMANY", "UNITED KINGDOM");
  // Set after Relocate, which fills in 95, and before the card runs, which reads the factor from
  // the context at that moment.
  zel.context.factors.plantProductivity = 0;
  EXPECT_EQ(RelocateW1Card(zel.context), 1);
  const json fields = EntryFields(ExportedItemSet(kW1), "Item 1");
  // Guards the next check: contains is also false on a null value, so a missing Item 1 would pass
  // it unnoticed.
  ASSERT_TRUE(fields.is_object());
  EXPECT_FALSE(fields.contains("CwProductivityPercentAllCrafts"));
  const std::string report = Report();
  EXPECT_EQ(report.find("CwProductivityPercentAllCrafts"), std::string::npos);
  // The note belongs to the productivity row and must disappear together with it.
  EXPECT_EQ(report.find("Check with Dr. Ulo"), std::string::npos);
}

// Entries are edited in place, not rebuilt. Item 1 has its workforce changed from 2 to 1, Item 2
// had none and gains it, and the craft codes survive.
TEST_F(W3Card, PointsEveryCraftEntryAtWorkforceOne) {
  ItemSet(kW2) = json::parse(R"([
    { "name": "Item 1", "fields": { "CwWorkforceNumber": "2", "CwCraftCode": "10" } },
    { "name": "Item 2", "fields": { "CwCraftCode": "20" } }
  ])");
  EXPECT_EQ(RelocateW3Card(Relocate("GERMANY", "UNITED KINGDOM").context), 1);
  EXPECT_EQ(ExportedItemSet(kW2), json::parse(R"([
    { "name": "Item 1", "fields": { "CwWorkforceNumber": "1", "CwCraftCode": "10" } },
    { "name": "Item 2", "fields": { "CwCraftCode": "20", "CwWorkforceNumber": "1" } }
  ])"));
  // The host gets one message for each entry, while the report has a single line for the whole
  // card.
  EXPECT_EQ(host_.Messages(),
            (std::vector<std::string>{"Entry Name = Item 1", "Entry Name = Item 2"}));
  EXPECT_EQ(Report(), "\nSetting all W3 CWF reference to 1.\n");
}

// A project without the craft set must not gain an empty one: the export stays null and the report
// has no line about the references.
TEST_F(W3Card, NoCraftCardWritesNothing) {
  EXPECT_EQ(RelocateW3Card(Relocate("GERMANY", "UNITED KINGDOM").context), 1);
  EXPECT_EQ(Report(), "");
  EXPECT_TRUE(ExportedItemSet(kW2).is_null());
}

// The form in which a craft rate is stored: a number with its units, which are EUR for the GERMANY
// plant of these tests.
json Eur(double value) { return {{"value", value}, {"units", "EUR"}}; }

TEST_F(W2Card, RebuildsTheCraftsOfThePlantLocation) {
  // A blank code ends the list: the third rate is never looked at.
  Restart();
  // Craft 99 is not in the plant's list, so its absence from the export proves that the old
  // entries were removed.
  ItemSet(kW2) = json::parse(R"([{ "name": "Item 1", "fields": { "CwCraftCode": "99" } }])");
  json& data = CountryData("GERMANY");
  data["CurrencyLeveler_US"] = 2.0;
  // Codes and rates are paired by position. The blank third code stops the walk, so craft 30 is
  // not stored although it has a rate of 8.
  data["W2Card_CwCraftCode"] = {"10", "20", " ", "30"};
  // Rates are texts in the database and are divided by the leveler of 2.0: 30 gives 15 and 6 gives
  // 3.
  data["W2Card_CwCraftWageRate"] = {"30", "6", "7", "8"};
  EXPECT_EQ(RelocateW2Card(Relocate("GERMANY", "UNITED KINGDOM").context), 1);
  EXPECT_EQ(
      ExportedItemSet(kW2),
      json::array(
          {{{"name", "Item 1"},
            {"fields",
             {{"CwWorkforceNumber", "1"}, {"CwCraftCode", "10"}, {"CwCraftWageRate", Eur(15)}}}},
           {{"name", "Item 2"},
            {"fields",
             {{"CwWorkforceNumber", "1"}, {"CwCraftCode", "20"}, {"CwCraftWageRate", Eur(3)}}}}}));
  // Here the Before column reads "deleted", where the W1 rows leave it blank, and rates have three
  // decimals. The second heading line is part of the W2 layout, not a repeat by mistake in the
  // expectation.
  EXPECT_EQ(Report(), "\n\n--------W2 Card information--------" + kColumnHeading +
                          "\nDeleted any previously existing W2 card information.\n"
                          "\n    |                                         |                "
                          "Before |      After Relocation"
                          "\n\n ******* For Workforce # 1 *******"
                          "\n Craft Code |"
                          "\n  10|                                         |               "
                          "deleted |                15.000"
                          "\n  20|                                         |               "
                          "deleted |                 3.000");
  EXPECT_TRUE(host_.lines().empty());
}

// A blank rate skips just its own craft, unlike a blank code, which ends the list. Item numbers
// count the stored entries and not the list positions, so craft 20 at position 2 becomes Item 1.
TEST_F(W2Card, CraftsWithoutRateAreSkippedAndNamesHaveNoGaps) {
  json& data = CountryData("GERMANY");
  data["W2Card_CwCraftCode"] = {"10", "20"};
  data["W2Card_CwCraftWageRate"] = {" ", "6"};
  EXPECT_EQ(RelocateW2Card(Relocate("GERMANY", "UNITED KINGDOM").context), 1);
  EXPECT_EQ(
      ExportedItemSet(kW2),
      json::array(
          {{{"name", "Item 1"},
            {"fields",
             {{"CwWorkforceNumber", "1"}, {"CwCraftCode", "20"}, {"CwCraftWageRate", Eur(6)}}}}}));
}

// The country base is compared without regard to case. Code 59 stands in the middle of the list to
// show that dropping it does not end the walk: craft 20 is still stored.
TEST_F(W2Card, Craft59IsDroppedForUKAndEUBases) {
  const struct {
    const char* base;
    std::vector<std::string> codes;
  } cases[] = {
      {"UK", {"10", "20"}},
      {"uk", {"10", "20"}},
      {"Eu", {"10", "20"}},
      {"US", {"10", "59", "20"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    Restart();
    SetCountryBase(c.base);
    json& data = CountryData("GERMANY");
    data["W2Card_CwCraftCode"] = {"10", "59", "20"};
    data["W2Card_CwCraftWageRate"] = {"1", "2", "3"};
    EXPECT_EQ(RelocateW2Card(Relocate("GERMANY", "UNITED KINGDOM").context), 1);
    const json set = ExportedItemSet(kW2);
    std::vector<std::string> codes;
    for (const json& entry : set)
      codes.push_back(entry["fields"]["CwCraftCode"].get<std::string>());
    EXPECT_EQ(codes, c.codes);
    std::vector<std::string> names;
    // The expected names run without a gap from Item 1 to the number of crafts kept, so with 59
    // dropped craft 20 is Item 2 and not Item 3.
    for (std::size_t i = 1; i <= c.codes.size(); ++i) names.push_back("Item " + std::to_string(i));
    EXPECT_EQ(EntryNames(set), names);
  }
}

// The lists hold one craft more than the card takes. The 51st is left out without an error: the
// call still returns 1 and Item 50 is the last, with code C50 and rate 50.
TEST_F(W2Card, FiftyCraftsAtMost) {
  json& data = CountryData("GERMANY");
  data["W2Card_CwCraftCode"] = NumberedList(51, "C");
  data["W2Card_CwCraftWageRate"] = NumberedList(51);
  EXPECT_EQ(RelocateW2Card(Relocate("GERMANY", "UNITED KINGDOM").context), 1);
  const json set = ExportedItemSet(kW2);
  ASSERT_EQ(set.size(), 50u);
  EXPECT_EQ(EntryFields(set, "Item 50")["CwCraftCode"], "C50");
  EXPECT_EQ(EntryFields(set, "Item 50")["CwCraftWageRate"], Eur(50));
}

// The old card is deleted before the lists are looked up, so a failure with status 0 still leaves
// the set behind as an empty array. Both lists are tried, and each missing one is reported, before
// the step gives up.
TEST_F(W2Card, NoCraftListsGiveAnEmptyCard) {
  ItemSet(kW2) = json::parse(R"([{ "name": "Item 1", "fields": { "CwCraftCode": "99" } }])");
  EXPECT_EQ(RelocateW2Card(Relocate("GERMANY", "UNITED KINGDOM").context), 0);
  EXPECT_EQ(ExportedItemSet(kW2), json::array());
  EXPECT_EQ(host_.Messages(),
            (std::vector<std::string>{"Unable to determine CwCraftCode values from reloc DB",
                                      "Invalid Slot.",
                                      "Unable to determine CwCraftWageRate values from reloc DB"}));
}

}  // namespace
}  // namespace zel_test
