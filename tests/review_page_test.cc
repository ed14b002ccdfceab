// The review page's data: changes files read back as written, relative
// changes, and the order of the cards.
#include "api/review_page.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace zel_api {
namespace {

// Ties all nine fields so that one comparison covers them. The tuple holds references, so the
// Change has to live as long as it is used.
auto Fields(const Change& c) {
  return std::tie(c.card, c.set, c.entry, c.field, c.before, c.after, c.units_before, c.units_after,
                  c.entry_change);
}

TEST(ReviewPageTest, ChangesFilesReadBackAsWrittenInBothFormats) {
  // The texts hold what a CSV cell has to quote: a comma, double quotes and a line feed inside a
  // value. The CSV heading has no column for the entry change, yet kRemoved and kAdded have to
  // come back too.
  const std::vector<Change> changes = {
      {"T Card", "2230", "", "Project Location", "Houston, TX", "say \"hi\"\nthere", "", ""},
      {"W1 Card", "2307", "Item 1", "CwWorkforceNumber", "1", "", "", "", EntryChange::kRemoved},
      {"W1 Card", "2307", "Item 2", "CwWorkforceNumber", "", "2", "", "", EntryChange::kAdded},
      {"PD Card", "2319", "Unit 2", "Voltage", "4160", "3.3", "V", "KV"},
      {"Object", "x", "", "Bytes", "Gro\xdf", ",", "", ""},
  };
  for (const bool json_lines : {false, true}) {
    SCOPED_TRACE(json_lines ? "json lines" : "csv");
    std::vector<Change> read;
    std::string error;
    ASSERT_TRUE(ParseChanges(FormatChanges(changes, json_lines), json_lines, read, error)) << error;
    // Ends the test on a wrong count, before the loop indexes both lists.
    ASSERT_EQ(read.size(), changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
      if (json_lines && i == 4) continue;  // JSON replaces bytes that are not UTF-8
      EXPECT_EQ(Fields(read[i]), Fields(changes[i])) << i;
    }
  }
  static const struct {
    const char* text;
    bool json_lines;
    const char* error;
  } kBad[] = {
      {"card,set\n", false, "line 1: not the heading of a changes file"},
      {"card,set,entry,field,before,after,units before,units after\na,b\n", false,
       "line 2: 2 cells, not 8"},
      {"card,set,entry,field,before,after,units before,units after\n\"a,b\n", false,
       "line 2: a quote is not closed"},
      {"{\"card\":\"a\"}\n", true, "line 1: no text \"set\""},
      {"[1]\n", true, "line 1: not a JSON object"},
  };
  for (const auto& bad : kBad) {
    std::vector<Change> read;
    std::string error;
    EXPECT_FALSE(ParseChanges(bad.text, bad.json_lines, read, error)) << bad.text;
    EXPECT_EQ(error, bad.error);
  }
}

TEST(ReviewPageTest, RelativeChangeOfNumbersOnly) {
  static const struct {
    const char* before;
    const char* after;
    bool numbers;
    double relative;
    bool from_zero;
  } kCases[] = {
      {"2", "2.5", true, 0.25, false},   {"-4", "-2", true, 0.5, false},
      {" 10 ", "+5", true, -0.5, false}, {"0", "3", true, 0, true},
      {"0", "0.0", true, 0, false},      {"USD", "EUR", false, 0, false},
      {"1", "", false, 0, false},        {"0x10", "1", false, 0, false},
      {"inf", "1", false, 0, false},     {"1e3", "2e3", true, 1, false},
  };
  for (const auto& c : kCases) {
    // No case expects -99, so a result that was never written fails the comparison.
    double relative = -99;
    bool from_zero = false;
    EXPECT_EQ(RelativeChange(c.before, c.after, &relative, &from_zero), c.numbers)
        << c.before << " -> " << c.after;
    // For texts that are not numbers only the return value counts; the two outputs are not looked
    // at.
    if (!c.numbers) continue;
    EXPECT_DOUBLE_EQ(relative, c.relative) << c.before << " -> " << c.after;
    EXPECT_EQ(from_zero, c.from_zero) << c.before << " -> " << c.after;
  }
}

TEST(ReviewPageTest, CardsInTheReportsOrderThenTheRest) {
  // The number of dashes differs between headings and must not matter. "PD LINE" stands for the PD
  // Card, and M1 Card is listed although no change names it.
  const std::string report =
      "\n----------T Card information----------\n"
      "--------M1 Card information--------\n"
      "----------PD LINE information----------\n";
  // "GEQUIP Card" has no heading in the report, yet it comes before PD Card, while "Object" goes
  // last. "Project" leads the result without being named in either input.
  const std::vector<Change> changes = {
      {"PD Card"}, {"Object"}, {"GEQUIP Card"}, {"T Card"}, {"Standard basis"}};
  EXPECT_EQ(ReviewCardOrder(changes, report),
            (std::vector<std::string>{"Project", "Standard basis", "T Card", "M1 Card",
                                      "GEQUIP Card", "PD Card", "Object"}));
}

TEST(ReviewPageTest, HeaderFromTheReport) {
  ReviewHeader header;
  // A location's name and the code after the bar are joined, so "GERMANY" and 36 become "GERMANY
  // (36)". Factors are kept as text, and the blanks or tab around them are dropped.
  ReadReportHeader(
      "\n Project Name  | Sample Plant \n Scenario Name | Base Case \n Date          | Fri Dec 25\n"
      " Plant Location GERMANY - ZEL Code | 36\n"
      " Engineering Location UNITED KINGDOM - ZEL Code | 41\n IPCEX_wrtoCB =   1.00 \n"
      "\t PLCEX_wrtoCB =   0.90\n\n--------T Card information--------\n",
      header);
  EXPECT_EQ(header.project, "Sample Plant");
  EXPECT_EQ(header.scenario, "Base Case");
  EXPECT_EQ(header.date, "Fri Dec 25");
  EXPECT_EQ(header.new_plant, "GERMANY (36)");
  EXPECT_EQ(header.new_engineering, "UNITED KINGDOM (41)");
  EXPECT_EQ(header.factors, (std::vector<std::pair<std::string, std::string>>{
                                {"IPCEX_wrtoCB", "1.00"}, {"PLCEX_wrtoCB", "0.90"}}));
}

}  // namespace
}  // namespace zel_api
