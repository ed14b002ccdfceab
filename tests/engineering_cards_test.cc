// Engineering relocators: phase (EN P) and discipline (EN D) cards rebuilt from
// the new engineering location, drawing-count (DRWG COUNT) hours removed.
#include <gtest/gtest.h>

#include <sstream>

#include "support/relocation_fixture.h"

namespace zel_test {
namespace {

// The cost cards' project, and the two GERMANY values the cost cards'
// expectations are worked out for: a currency that levels nothing and a
// productivity of 95.
using ENPCard = CostCardTest;
using ENPAndENDCards = CostCardTest;
using ENDCard = CostCardTest;
using DRWGCOUNTCard = CostCardTest;

// Numbers under which the project keeps the phase, discipline and drawing-count entries. The tests
// use them both to set up the old entries and to read the exported ones.
constexpr int kENP = 2312;
constexpr int kEND = 2311;
constexpr int kDrwgCount = 2324;

// A rebuilt card's report has this twice: under the card's heading, and again after the lines
// about the engineering location, just before the new values.
const std::string kColumnHeading =
    "\nZEQ#|                                         |                Before |      After "
    "Relocation";
const std::string kEngrLocLines =
    "\nThe below values are obtained based on the Engr Loc.\n"
    "Currency values are converted from EL to PL currency\n";
const std::string kWorkforceLine = "\n\n ******* For Engineering Workforce # 1 *******";
// Ends the block of each phase. The before column says "Deleted" because the old entries are
// removed before the new ones are made, so there is no earlier value to show.
const std::string kWorkforceRow =
    "\n    |CsEngineeringWorkforceNumber             |               Deleted |                     "
    "1 ";

// Phase Q occurs in none of the country lists used here, so an old entry that survives, or is
// wrongly removed, can be told from a new one. It serves for the phase and the discipline card
// alike.
const json kOldCard =
    json::parse(R"([{ "name": "Item 1", "fields": { "EnEngineeringPhase": "Q" } }])");

// The form in which a percentage is stored: a number with its units, although the country lists
// hold it as text. "13.5" becomes 13.5 with PERCENT.
json Percent(double value) { return {{"value", value}, {"units", "PERCENT"}}; }

// The report lines that contain text, in order.
std::vector<std::string> LinesWith(const std::string& report, const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(report);
  // getline drops the line feed, so the returned lines can be compared from their first column. No
  // match gives an empty list.
  for (std::string line; std::getline(stream, line);) {
    if (line.find(text) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

TEST_F(ENPCard, EngineeringNotRelocatedWritesNothing) {
  ItemSet(kENP) = kOldCard;
  // Phases are on offer for a country, so the untouched card is due to engineering not being
  // relocated and not to a lack of data.
  CountryData("UNITED KINGDOM")["EN PCard_EnEngineeringPhase"] = {"B"};
  // A null engineering location means engineering stays where it is. That counts as success: the
  // result is 1 and not even a heading is written.
  EXPECT_EQ(RelocateEnpCard(Relocate("GERMANY", nullptr).context), 1);
  EXPECT_EQ(Report(), "");
  EXPECT_EQ(ExportedItemSet(kENP), kOldCard);
}

TEST_F(ENPCard, RebuildsThePhasesOfTheEngineeringLocation) {
  ItemSet(kENP) = kOldCard;
  json& data = CountryData("UNITED KINGDOM");
  // The lists run in parallel: the entries at the same position together make one item. Position 0
  // gives Item 1 with phase *, 12, 40 and 25; position 1 gives Item 2 with phase B, 13.5, 41 and
  // 26.
  data["EN PCard_EnEngineeringPhase"] = {"*", "B"};
  data["EN PCard_EnExpensesPercentLabor"] = {"12", "13.5"};
  data["EN PCard_EnPayrollBurdenPercentLabor"] = {"40", "41"};
  data["EN PCard_EnIndirectsPercentLabor"] = {"25", "26"};
  EXPECT_EQ(RelocateEnpCard(Relocate("GERMANY", "UNITED KINGDOM").context), 1);

  // The export is compared as a whole, so the old Q entry must be gone and nothing may be added
  // beyond the workforce number, which is 1 for both items.
  EXPECT_EQ(ExportedItemSet(kENP), json::array({{{"name", "Item 1"},
                                                 {"fields",
                                                  {{"EnEngineeringPhase", "*"},
                                                   {"EnExpensesPercentLabor", Percent(12)},
                                                   {"EnPayrollBurdenPercentLabor", Percent(40)},
                                                   {"EnIndirectsPercentLabor", Percent(25)},
                                                   {"CsEngineeringWorkforceNumber", "1"}}}},
                                                {{"name", "Item 2"},
                                                 {"fields",
                                                  {{"EnEngineeringPhase", "B"},
                                                   {"EnExpensesPercentLabor", Percent(13.5)},
                                                   {"EnPayrollBurdenPercentLabor", Percent(41)},
                                                   {"EnIndirectsPercentLabor", Percent(26)},
                                                   {"CsEngineeringWorkforceNumber", "1"}}}}}));
  // The row numbers depend on the phase: * has 87 for expenses and 83 for the other two
  // percentages, B has 88 and 84. Numbers are printed without trailing zeros, as in 12 and 13.5.
  EXPECT_EQ(Report(), "\n\n--------ENP Card information--------" + kColumnHeading +
                          "\nDeleted any previously existing EN P card information.\n" +
                          kEngrLocLines + kColumnHeading + kWorkforceLine +
                          "\n  ..........EnEngineeringPhase= * .......... "
                          "\n 87 |EnExpensesPercentLabor                   |               "
                          "Deleted |                    12 "
                          "\n 83 |EnPayrollBurdenPercentLabor              |               "
                          "Deleted |                    40 "
                          "\n 83 |EnIndirectsPercentLabor                  |               "
                          "Deleted |                    25 " +
                          kWorkforceRow +
                          "\n  ..........EnEngineeringPhase= B .......... "
                          "\n 88 |EnExpensesPercentLabor                   |               "
                          "Deleted |                  13.5 "
                          "\n 84 |EnPayrollBurdenPercentLabor              |               "
                          "Deleted |                    41 "
                          "\n 84 |EnIndirectsPercentLabor                  |               "
                          "Deleted |                    26 " +
                          kWorkforceRow);
  // A complete set of lists causes no host calls at all, neither messages nor status lines.
  EXPECT_TRUE(host_.lines().empty());
}

TEST_F(ENPCard, PhaseCodesGiveTheirRowNumbers) {
  // Unknown codes keep the number of the phase before them; case is ignored.
  Restart();
  json& data = CountryData("UNITED KINGDOM");
  data["EN PCard_EnEngineeringPhase"] = {"X", "B", "X", "b", "D", "F", "*"};
  data["EN PCard_EnExpensesPercentLabor"] = NumberedList(7);
  data["EN PCard_EnPayrollBurdenPercentLabor"] = NumberedList(7);
  data["EN PCard_EnIndirectsPercentLabor"] = NumberedList(7);
  RelocateEnpCard(Relocate("GERMANY", "UNITED KINGDOM").context);
  const std::string report = Report();

  const int expected[][2] = {{87, 83}, {88, 84}, {88, 84}, {88, 84}, {89, 85}, {90, 86}, {87, 83}};
  const auto expenses = LinesWith(report, "EnExpensesPercentLabor");
  const auto payroll = LinesWith(report, "EnPayrollBurdenPercentLabor");
  const auto indirects = LinesWith(report, "EnIndirectsPercentLabor");
  ASSERT_EQ(expenses.size(), std::size(expected));
  ASSERT_EQ(payroll.size(), std::size(expected));
  ASSERT_EQ(indirects.size(), std::size(expected));
  // append, not " " + ...: GCC 12 at -O3 warns falsely on the latter (-Wrestrict).
  const auto row_start = [](int percent) {
    return std::string(" ").append(std::to_string(percent)) + " |";
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expenses[i].substr(0, 5), row_start(expected[i][0]));
    EXPECT_EQ(payroll[i].substr(0, 5), row_start(expected[i][1]));
    EXPECT_EQ(indirects[i].substr(0, 5), row_start(expected[i][1]));
  }
}

TEST_F(ENPCard, TenPhasesAtMostAndBlankPercentsStayBlank) {
  json& data = CountryData("UNITED KINGDOM");
  // Eleven phases are offered to find the limit. The expenses list is shorter and has a blank in
  // the middle, and the other two lists are left out.
  data["EN PCard_EnEngineeringPhase"] = NumberedList(11, "P");
  data["EN PCard_EnExpensesPercentLabor"] = {"5", " ", "7"};
  EXPECT_EQ(RelocateEnpCard(Relocate("GERMANY", "UNITED KINGDOM").context),
            0);  // no indirects list
  const json set = ExportedItemSet(kENP);
  // The eleventh phase is dropped without a message, and the first ten keep their order, so Item
  // 10 is P10.
  ASSERT_EQ(set.size(), 10u);
  EXPECT_EQ(EntryFields(set, "Item 10")["EnEngineeringPhase"], "P10");
  // A blank is stored as the text " " and not as 0 PERCENT; the value after it is still turned
  // into a number with units.
  EXPECT_EQ(EntryFields(set, "Item 2")["EnExpensesPercentLabor"], " ");
  EXPECT_EQ(EntryFields(set, "Item 3")["EnExpensesPercentLabor"], Percent(7));
  // Each absent list is named once, and the items are built in spite of it; only the result tells
  // the caller that something was missing.
  EXPECT_EQ(host_.Messages(),
            (std::vector<std::string>{
                "Unable to determine EnPayrollBurdenPercentLabor values from reloc DB",
                "Unable to determine EnIndirectsPercentLabor values from reloc DB"}));
}

TEST_F(ENPCard, NoPhasesLeavesTheProjectWithoutACard) {
  ItemSet(kENP) = kOldCard;
  // The indirects list is missing here too, yet the result is 1: having no phases at all counts as
  // a finished relocation.
  EXPECT_EQ(RelocateEnpCard(Relocate("GERMANY", "UNITED KINGDOM").context), 1);
  // The old entries are deleted before it is known whether new ones will follow. With nothing to
  // put in their place, the whole item set is absent from the export; it is not an empty array.
  EXPECT_TRUE(ExportedItemSet(kENP).is_null());
  // The messages come in the order in which the lists are read, with the conclusion that there are
  // no values last.
  EXPECT_EQ(host_.Messages(),
            (std::vector<std::string>{
                "Unable to determine EnEngineeringPhase values from reloc DB",
                "Unable to determine EnExpensesPercentLabor values from reloc DB",
                "Unable to determine EnPayrollBurdenPercentLabor values from reloc DB",
                "Unable to determine EnIndirectsPercentLabor values from reloc DB",
                " No EN P values present for the relocated country."}));
  EXPECT_EQ(Report(),
            "\n\n--------ENP Card information--------" + kColumnHeading +
                "\nDeleted any previously existing EN P card information.\n" + kEngrLocLines +
                "\n No EN P values present for the relocated country.  So no new cards created.");
}

TEST_F(ENPAndENDCards, EngineeringLocationWithoutCountryDataKeepsTheCards) {
  ItemSet(kENP) = kOldCard;
  ItemSet(kEND) = kOldCard;
  // There is no country data for this location at all, which is a different case from country data
  // without the lists.
  Relocation& zel = Relocate("GERMANY", "PORTUGAL");
  EXPECT_EQ(RelocateEnpCard(zel.context), 0);
  EXPECT_EQ(RelocateEndCard(zel.context), 0);
  EXPECT_EQ(host_.Messages(),
            (std::vector<std::string>{
                "FATAL Error: Unable to find EN P values from reloc DB for PORTUGAL",
                "FATAL Error: Unable to find EN D values from reloc DB for PORTUGAL"}));
  // Both relocators give up before the deletion, so the old entries remain. The report agrees: it
  // has the headings but no line about deleted information.
  EXPECT_EQ(ExportedItemSet(kENP), kOldCard);
  EXPECT_EQ(ExportedItemSet(kEND), kOldCard);
  EXPECT_EQ(Report(), "\n\n--------ENP Card information--------" + kColumnHeading +
                          "\n\n--------END Card information--------" + kColumnHeading);
}

TEST_F(ENDCard, EngineeringNotRelocatedWritesNothing) {
  ItemSet(kEND) = kOldCard;
  // Same rule as for the phase card: engineering that stays where it is gives 1, an empty report
  // and an untouched card.
  EXPECT_EQ(RelocateEndCard(Relocate("GERMANY", nullptr).context), 1);
  EXPECT_EQ(Report(), "");
  EXPECT_EQ(ExportedItemSet(kEND), kOldCard);
}

TEST_F(ENDCard, WageRatesAreStoredInThePlantCurrency) {
  // Plant 3.0 and engineering 2.0 currency units per base unit: 1.5 plant
  // units per engineering unit, levelled by the engineering leveler 2.
  Restart();
  ItemSet(kEND) = kOldCard;
  // The rates and the leveler must be in the country data before Relocate, which derives the
  // conversion factors from them.
  CountryData("GERMANY")["TCard_GpCurrencyConversionRate_US"] = 3.0;
  json& data = CountryData("UNITED KINGDOM");
  data["TCard_GpCurrencyConversionRate_US"] = 2.0;
  data["CurrencyLeveler_US"] = 2.0;
  data["EN DCard_EnEngineeringPhase"] = {"B", "F"};
  data["EN DCard_EnEngineeringDiscipline"] = {"PIPING", "CIVIL"};
  data["EN DCard_EnEngineeringDisciplineWageRate"] = {"100", "40"};
  Relocation& zel = Relocate("GERMANY", "UNITED KINGDOM");
  // Checks the factors first, so that a wrong wage below can be traced to the card and not to the
  // setup. The rate is 3.0 / 2.0 = 1.5 plant units for one engineering unit.
  ASSERT_DOUBLE_EQ(zel.context.factors.ConvRatePLCUperELCU, 1.5);
  ASSERT_DOUBLE_EQ(zel.context.factors.engrCurrencyLeveler, 2);
  EXPECT_EQ(RelocateEndCard(zel.context), 1);

  // The wage is multiplied by the conversion rate and divided by the leveler: 100 x 1.5 / 2 = 75
  // and 40 x 1.5 / 2 = 30. It is stored with the plant's currency, EUR, as its units.
  const json eur75 = {{"value", 75.0}, {"units", "EUR"}};
  const json eur30 = {{"value", 30.0}, {"units", "EUR"}};
  // Phase, discipline and wage rate come from the same position of the three lists, as on the
  // phase card, and each item gets workforce number 1.
  EXPECT_EQ(ExportedItemSet(kEND), json::array({{{"name", "Item 1"},
                                                 {"fields",
                                                  {{"EnEngineeringPhase", "B"},
                                                   {"EnEngineeringDiscipline", "PIPING"},
                                                   {"EnEngineeringDisciplineWageRate", eur75},
                                                   {"CsEngineeringWorkforceNumber", "1"}}}},
                                                {{"name", "Item 2"},
                                                 {"fields",
                                                  {{"EnEngineeringPhase", "F"},
                                                   {"EnEngineeringDiscipline", "CIVIL"},
                                                   {"EnEngineeringDisciplineWageRate", eur30},
                                                   {"CsEngineeringWorkforceNumber", "1"}}}}}));
  // The discipline rows carry 71 and 67 whatever the phase.
  EXPECT_EQ(Report(), "\n\n--------END Card information--------" + kColumnHeading +
                          "\nDeleted any previously existing EN D card information.\n" +
                          kEngrLocLines + kColumnHeading + kWorkforceLine +
                          "\n  ..........EnEngineeringPhase= B .......... "
                          "\n 71 |EnEngineeringDiscipline                  |               "
                          "Deleted |                PIPING "
                          "\n 67 |EnEngineeringDisciplineWageRate          |               "
                          "Deleted |                75.000 " +
                          kWorkforceRow +
                          "\n  ..........EnEngineeringPhase= F .......... "
                          "\n 71 |EnEngineeringDiscipline                  |               "
                          "Deleted |                 CIVIL "
                          "\n 67 |EnEngineeringDisciplineWageRate          |               "
                          "Deleted |                30.000 " +
                          kWorkforceRow);
  EXPECT_TRUE(host_.lines().empty());
}

TEST_F(ENDCard, SeventySevenRowsAtMost) {
  json& data = CountryData("UNITED KINGDOM");
  // One row more than the limit in all three lists, so the cut can only come from the limit and
  // not from a list running out.
  data["EN DCard_EnEngineeringPhase"] = NumberedList(78, "P");
  data["EN DCard_EnEngineeringDiscipline"] = NumberedList(78, "D");
  data["EN DCard_EnEngineeringDisciplineWageRate"] = NumberedList(78);
  EXPECT_EQ(RelocateEndCard(Relocate("GERMANY", "UNITED KINGDOM").context), 1);
  const json set = ExportedItemSet(kEND);
  ASSERT_EQ(set.size(), 77u);
  // The last kept item is D77, which shows that the surplus row is dropped from the end and the
  // numbering is not shifted.
  EXPECT_EQ(EntryFields(set, "Item 77")["EnEngineeringDiscipline"], "D77");
}

TEST_F(ENDCard, NoRowsLeavesTheProjectWithoutACard) {
  ItemSet(kEND) = kOldCard;
  // As on the phase card, finding no rows still counts as success, and the old entries are already
  // deleted by then.
  EXPECT_EQ(RelocateEndCard(Relocate("GERMANY", "UNITED KINGDOM").context), 1);
  EXPECT_TRUE(ExportedItemSet(kEND).is_null());
  // The list is compared exactly and in order. "Invalid Slot." comes between the discipline and
  // the wage rate messages; the phase card has no such message in the same situation.
  EXPECT_EQ(host_.Messages(),
            (std::vector<std::string>{
                "Unable to determine EnEngineeringPhase values from reloc DB",
                "Unable to determine EnEngineeringDiscipline values from reloc DB", "Invalid Slot.",
                "Unable to determine EnEngineeringDisciplineWageRate values from reloc DB",
                " No EN D values present for the relocated country."}));
  EXPECT_EQ(Report(),
            "\n\n--------END Card information--------" + kColumnHeading +
                "\nDeleted any previously existing EN D card information.\n" + kEngrLocLines +
                "\n No EN D values present for the relocated country.  So no new cards created.");
}

TEST_F(DRWGCOUNTCard, RemovesHoursPerDrawingAndKeepsTheEntries) {
  // The first item has the hours and a count, the second has neither. This shows that only the
  // hours are taken out and that an item without them passes unchanged.
  ItemSet(kDrwgCount) = json::parse(R"([
    { "name": "Item 1", "fields": { "EnDrawingType": "PID", "EnHoursPerDrawing": 40,
                                    "EnDrawingCount": 12 } },
    { "name": "Item 2", "fields": { "EnDrawingType": "ISO" } }
  ])");
  EXPECT_EQ(RelocateDrwgCountCard(Relocate("GERMANY", "UNITED KINGDOM").context), 1);
  // Unlike the phase and discipline cards, this card is edited in place: both items stay, with
  // their names and other fields.
  EXPECT_EQ(ExportedItemSet(kDrwgCount), json::parse(R"([
    { "name": "Item 1", "fields": { "EnDrawingType": "PID", "EnDrawingCount": 12 } },
    { "name": "Item 2", "fields": { "EnDrawingType": "ISO" } }
  ])"));
  // Every item gets its own heading line, whether or not it had hours to remove. The removed 40 is
  // not shown in a row.
  EXPECT_EQ(Report(), "\n\n--------DRWG COUNT Card information--------" + kColumnHeading +
                          "\n\n ******* For DRWG COUNT: Item 1 *******"
                          "\n\n ******* For DRWG COUNT: Item 2 *******");
}

TEST_F(DRWGCOUNTCard, NotRelocatedOrNoCard) {
  {
    // Both cases run in one test, so each begins with Restart() to keep the card and the report of
    // one out of the other.
    Restart();
    const json card =
        json::parse(R"([{ "name": "Item 1", "fields": { "EnHoursPerDrawing": 40 } }])");
    ItemSet(kDrwgCount) = card;
    // Engineering is not relocated: the result is 1, the hours stay and nothing is reported.
    EXPECT_EQ(RelocateDrwgCountCard(Relocate("GERMANY", nullptr).context), 1);
    EXPECT_EQ(ExportedItemSet(kDrwgCount), card);
    EXPECT_EQ(Report(), "");
  }
  {
    Restart();
    // Engineering is relocated but the project has no such card: the heading is already written
    // when this is found, and the result is 0. Callers can so tell a missing card from nothing to
    // do, which gives 1.
    EXPECT_EQ(RelocateDrwgCountCard(Relocate("GERMANY", "UNITED KINGDOM").context), 0);
    EXPECT_EQ(Report(), "\n\n--------DRWG COUNT Card information--------" + kColumnHeading);
  }
}

}  // namespace
}  // namespace zel_test
