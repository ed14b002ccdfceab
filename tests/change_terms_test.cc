// A change in the estimator's terms, case by case: which changes are
// compared, at which rate, and which are shown as they are.
#include "pages/change_terms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zel_api {
namespace {

// A run from USD to EUR at 0.9, as its standard basis records it.
std::vector<Change> EuroRun() {
  return {
      {"Standard basis", "2326", "", "Currency Symbol", "USD", "EUR", "", ""},
      {"Standard basis", "2326", "", "Currency Conversion Rate", "1.25", "1.125", "", ""},
  };
}

TEST(ChangeTermsTest, RunRateIsTheStandardBasisRateAfterOverBefore) {
  const RunCurrency run = RunCurrencyOf(EuroRun());
  EXPECT_EQ(run.before, "USD");
  EXPECT_EQ(run.after, "EUR");
  EXPECT_DOUBLE_EQ(run.rate, 0.9);
  // A run that keeps the currency records no symbol change: rate 1, no currencies.
  const RunCurrency kept =
      RunCurrencyOf({{"GCIVIL Card", "2214", "", "GpFootingDepth", "2", "3", "FT", "FT"}});
  EXPECT_EQ(kept.before, "");
  EXPECT_DOUBLE_EQ(kept.rate, 1);
  // A present rate that is not positive is taken as 1, as the system takes it.
  const RunCurrency zero = RunCurrencyOf({
      {"Standard basis", "2326", "", "Currency Symbol", "USD", "EUR", "", ""},
      {"Standard basis", "2326", "", "Currency Conversion Rate", "0", "0.9", "", ""},
  });
  EXPECT_DOUBLE_EQ(zero.rate, 0.9);
}

TEST(ChangeTermsTest, OnlyMoneyInOneCurrencyAndQuantitiesInOneUnitAreCompared) {
  const RunCurrency run = RunCurrencyOf(EuroRun());
  struct Case {
    Change change;
    bool comparable;
    double relative;         // when comparable
    double before_in_after;  // when comparable
  };
  const Case cases[] = {
      // Money with a currency in its units: converted at the run's rate.
      {{"GCIVIL Card", "2214", "", "GpTypeBConcreteCost", "130", "128.7", "USD/CY", "EUR/CY"},
       true,
       0.1,
       117},
      // Money without units is in the project's currency on each side.
      {{"Operating Cost Specification", "2305", "", "Operator", "45", "40.5", "", ""},
       true,
       0,
       40.5},
      // Wage rate: no units before, a currency after.
      {{"W2 Card", "2309", "Item 1", "CwCraftWageRate", "40", "45", "", "EUR"}, true, 0.25, 36},
      // Another unit of measure: not the same money.
      {{"GCIVIL Card", "2214", "", "GpTypeBConcreteCost", "130", "170", "USD/CY", "EUR/M3"},
       false,
       0,
       0},
      // A currency that is not the run's.
      {{"GCIVIL Card", "2214", "", "GpRebarCost", "1", "2", "GBP/LB", "EUR/LB"}, false, 0, 0},
      // Quantities in the same units, and in others.
      {{"GCIVIL Card", "2214", "", "GpFootingDepth", "2", "2.5", "FT", "FT"}, true, 0.25, 2},
      {{"PD Card", "2319", "Unit 1", "PdUnitSubstationPrimaryVoltage", "4160", "3.3", "V", "KV"},
       false,
       0,
       0},
      // Codes, identifiers, wire sizes, texts: never, numbers or not.
      {{"T Card", "2230", "", "Country Symbol", "66", "36", "", ""}, false, 0, 0},
      {{"T Card", "2230", "", "Job Number", "6601", "3601", "", ""}, false, 0, 0},
      {{"W2 Card", "2309", "Item 1", "CwCraftCode", "15", "12", "", ""}, false, 0, 0},
      {{"GELEC Card", "2216", "", "GpHVMinimumwiresize", "2", "35", "", ""}, false, 0, 0},
      {{"GCIVIL Card", "2214", "", "GpSoilType", "CLAY", "ROCK", "", ""}, false, 0, 0},
      // A field the table lacks is shown by its name and not compared.
      {{"T Card", "2230", "", "Unheard Of", "1", "2", "", ""}, false, 0, 0},
      // The n-th field of a name is that field.
      {{"END Card", "2311", "Item 1", "[2] EnEngineeringDisciplineTotalHours", "100", "150", "",
        ""},
       true,
       0.5,
       100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change.card + " / " + c.change.field + " " + c.change.before + " -> " +
                 c.change.after);
    const ChangeTerms terms = TermsOf(c.change, run);
    EXPECT_EQ(terms.comparable, c.comparable);
    EXPECT_EQ(RelativeText(terms).empty(), !c.comparable);
    if (!c.comparable) continue;
    EXPECT_NEAR(terms.relative, c.relative, 1e-12);
    EXPECT_NEAR(terms.before_in_after, c.before_in_after, 1e-9);
  }
  const ChangeTerms unknown = TermsOf({"T Card", "2230", "", "Unheard Of", "1", "2", "", ""}, run);
  EXPECT_FALSE(unknown.in_table);
  EXPECT_EQ(unknown.label, "Unheard Of");
  EXPECT_EQ(TermsOf(cases[0].change, run).label, "Type B concrete cost");
}

TEST(ChangeTermsTest, FromZeroIsComparedWithoutARatio) {
  const ChangeTerms terms =
      TermsOf({"GCIVIL Card", "2214", "", "GpFootingDepth", "0", "2", "FT", "FT"}, RunCurrency{});
  EXPECT_TRUE(terms.comparable);
  EXPECT_TRUE(terms.from_zero);
  EXPECT_EQ(RelativeText(terms), "");
}

// A row given twice would hide one of its kinds: each row is found as itself.
TEST(FieldTableTest, EveryRowIsFoundAsItselfAndNoRowTwice) {
  ASSERT_GT(FieldTable().size(), 150u);
  for (const FieldInfo& info : FieldTable()) {
    EXPECT_EQ(FindField(info.card, info.field), &info) << info.card << " / " << info.field;
    EXPECT_NE(std::string(info.label), "") << info.field;
  }
  EXPECT_EQ(FindField("GCIVIL Card", "GpNoSuchField"), nullptr);
  EXPECT_EQ(FindField("No Card", "GpTypeBConcreteCost"), nullptr);
}

}  // namespace
}  // namespace zel_api
