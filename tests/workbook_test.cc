// The workbook's sheets before they are written: valid, unique sheet names
// whatever the cards are called, and the cells a run's changes become. The
// written file is read back against the changes file and the study by
// tests/workbook/test_workbook.py.
#include "pages/workbook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/changes_workbook.h"

namespace zel_api {
namespace {

TEST(WorkbookTest, SheetNamesAreValidAndUniqueWhateverIsWanted) {
  struct Case {
    std::vector<std::string> wanted, names;
  };
  const std::string long_name = "Investment Analysis Specification";  // 33 characters
  const Case cases[] = {
      {{"GCIVIL Card", "Standard basis"}, {"GCIVIL Card", "Standard basis"}},
      // Cut to 31 characters; a taken name (case ignored) gets a number that fits.
      {{long_name, long_name, "summary", "Summary"},
       {"Investment Analysis Specificati", "Investment Analysis Specifi (2)", "summary",
        "Summary (2)"}},
      // Characters a sheet name may not hold, quotes at either end, nothing at all.
      {{"a[b]c:d*e?f/g\\h", "'quoted'", "", "   "},
       {"a_b_c_d_e_f_g_h", "quoted", "Sheet", "Sheet (2)"}},
      // A Latin-1 byte is read as its character; a cut never splits one.
      {{"Caf\xe9", std::string(30, 'x') + "\xc3\xa9\xc3\xa9"},
       {"Caf\xc3\xa9", std::string(30, 'x') + "\xc3\xa9"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SheetNames(c.wanted), c.names);
}

TEST(WorkbookTest, OnlyXlsxPathsAreWorkbooks) {
  EXPECT_TRUE(IsWorkbookPath("run/changes.xlsx"));
  EXPECT_TRUE(IsWorkbookPath("CHANGES.XLSX"));
  EXPECT_FALSE(IsWorkbookPath("changes.csv"));
  EXPECT_FALSE(IsWorkbookPath("changes.xlsx.csv"));
  EXPECT_FALSE(IsWorkbookPath("xlsx"));
}

TEST(WorkbookTest, NumbersOfNumberKindsAreNumberCellsAndCodesStayTexts) {
  const std::vector<Change> changes = {
      {"Standard basis", "2326", "", "Currency Symbol", "USD", "EUR", "", ""},
      {"Standard basis", "2326", "", "Currency Conversion Rate", "1", "0.9", "", ""},
      {"GCIVIL Card", "2214", "", "GpTypeBConcreteCost", "130", "128.7", "USD/CY", "EUR/CY"},
      {"T Card", "2230", "", "Job Number", "0066", "0036", "", ""},
      {"W2 Card", "2309", "Item 1", "CwCraftWageRate", "", "45", "", "EUR", EntryChange::kAdded},
      {"CD Card", "2220", "", "CsFreightCharges", "45", "45", "", ""},
  };
  ChangesWorkbookFacts facts;
  facts.header.project = "Sample";
  facts.project_factor = {{"Project location factor", "0.93"}};
  const std::vector<WorkbookSheet> sheets = ChangesWorkbook(facts, changes);
  ASSERT_EQ(sheets.size(), 7u);
  EXPECT_EQ(sheets[0].name, "Summary");
  EXPECT_EQ(sheets[1].name, "Cards");

  // The concrete cost: before and after as numbers, the before converted at
  // 0.9 and the change -10 % as a fraction.
  const WorkbookSheet& civil = sheets[3];
  EXPECT_EQ(civil.name, "GCIVIL Card");
  EXPECT_EQ(civil.heading, CardSheetHeading());
  ASSERT_EQ(civil.rows.size(), 1u);
  const std::vector<WorkbookCell>& cost = civil.rows[0];
  EXPECT_EQ(cost[7].type, WorkbookCell::Type::kNumber);
  EXPECT_DOUBLE_EQ(cost[7].number, 130);
  EXPECT_DOUBLE_EQ(cost[9].number, 128.7);
  EXPECT_DOUBLE_EQ(cost[10].number, 117);
  EXPECT_EQ(cost[11].type, WorkbookCell::Type::kFraction);
  EXPECT_NEAR(cost[11].number, 0.1, 1e-12);

  // A code keeps its digits as they are written, and gets no change.
  const std::vector<WorkbookCell>& job = sheets[4].rows[0];
  EXPECT_EQ(job[7].type, WorkbookCell::Type::kText);
  EXPECT_EQ(job[7].text, "0066");
  EXPECT_EQ(job[11].type, WorkbookCell::Type::kText);
  EXPECT_EQ(job[11].text, "");

  // A new entry says so, and its value from nothing has no relative change.
  const std::vector<WorkbookCell>& wage = sheets[5].rows[0];
  EXPECT_EQ(wage[4].text, "added");
  EXPECT_EQ(wage[11].text, "");

  // The card list: values per card and the money change in the new currency
  // (amounts only: a rate per unit is not summed).
  const WorkbookSheet& cards = sheets[1];
  ASSERT_EQ(cards.rows.size(), 5u);
  EXPECT_EQ(cards.heading.back(), "Money change (EUR)");
  EXPECT_EQ(cards.rows[0][0].text, "Standard basis");
  EXPECT_DOUBLE_EQ(cards.rows[0][2].number, 2);
  EXPECT_EQ(cards.rows[1][1].text, "GCIVIL Card");
  EXPECT_EQ(cards.rows[1][3].type, WorkbookCell::Type::kText);
  EXPECT_EQ(cards.rows[4][0].text, "CD Card");
  EXPECT_EQ(cards.rows[4][3].type, WorkbookCell::Type::kNumber);
  EXPECT_NEAR(cards.rows[4][3].number, 45 - 40.5, 1e-9);

  // The summary: the facts given, the count, the rate and the project factor.
  auto value_of = [&](const std::string& item) -> const WorkbookCell* {
    for (const auto& row : sheets[0].rows)
      if (row[0].text == item) return &row[1];
    return nullptr;
  };
  ASSERT_NE(value_of("Project"), nullptr);
  EXPECT_EQ(value_of("Project")->text, "Sample");
  ASSERT_NE(value_of("Values changed"), nullptr);
  EXPECT_DOUBLE_EQ(value_of("Values changed")->number, 6);
  ASSERT_NE(value_of("Money compared at the run's rate (EUR per USD)"), nullptr);
  EXPECT_DOUBLE_EQ(value_of("Money compared at the run's rate (EUR per USD)")->number, 0.9);
  ASSERT_NE(value_of("Project location factor"), nullptr);
  EXPECT_DOUBLE_EQ(value_of("Project location factor")->number, 0.93);
  EXPECT_EQ(value_of("Dry run"), nullptr);
}

}  // namespace
}  // namespace zel_api
