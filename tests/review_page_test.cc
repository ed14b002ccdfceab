// The review page's data: changes files read back as written, relative
// changes, and the order of the cards.
#include "pages/review_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "pages/card_order.h"

namespace zel_api {
namespace {

// Ties references to nine members, so one comparison covers them together. The tuple copies
// nothing: the change must outlive it, as the vector elements compared below do.
auto Fields(const Change& c) {
  return std::tie(c.card, c.set, c.entry, c.field, c.before, c.after, c.units_before, c.units_after,
                  c.entry_change);
}

TEST(ReviewPageTest, ChangesFilesReadBackAsWrittenInBothFormats) {
  // The texts hold what a format has to quote or escape: a comma, quotes, a line feed and a byte
  // that is not UTF-8. The CSV heading has eight columns and none for the entry change, yet Fields
  // compares it, so kRemoved and kAdded must come back from the other cells.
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
    // Stops the test here on a mismatch, because the loop below indexes read by the positions of
    // changes.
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

// The change is taken relative to the size of the old value, so its sign tells the direction: -4
// to -2 is 2 / 4 = 0.5, and 10 to 5 is -0.5. From zero there is no ratio: 0 to 3 gives 0 with
// from_zero set, while 0 to 0.0 is simply no change. Hexadecimal and "inf" do not count as
// numbers, although strtod would take them.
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
    // Starts at a value no case expects, so a result of 0 shows that the function wrote it.
    double relative = -99;
    bool from_zero = false;
    EXPECT_EQ(RelativeChange(c.before, c.after, &relative, &from_zero), c.numbers)
        << c.before << " -> " << c.after;
    // For texts that are not numbers only the return value is checked, not what the outputs hold.
    if (!c.numbers) continue;
    EXPECT_DOUBLE_EQ(relative, c.relative) << c.before << " -> " << c.after;
    EXPECT_EQ(from_zero, c.from_zero) << c.before << " -> " << c.after;
  }
}

TEST(ReviewPageTest, CardsInTheReportsOrderThenTheRest) {
  const std::string report =
      "\n----------T Card information----------\n"
      "--------M1 Card information--------\n"
      "----------PD LINE information----------\n";
  // Only the card is set, and in another order than the report's. "Project" and "M1 Card" are
  // expected without any change of their own, and the PD LINE heading stands for "PD Card".
  // "GEQUIP Card" has no heading here, yet its place is before "PD Card" and not at the end.
  const std::vector<Change> changes = {
      {"PD Card"}, {"Object"}, {"GEQUIP Card"}, {"T Card"}, {"Standard basis"}};
  EXPECT_EQ(ReviewCardOrder(changes, report),
            (std::vector<std::string>{"Project", "Standard basis", "T Card", "M1 Card",
                                      "GEQUIP Card", "PD Card", "Object"}));
}

// Values lose the blanks around them but stay text, so "1.00" keeps its zeros. A location line
// joins the name before " - ZEL Code" with the number after the bar: "GERMANY (36)".
TEST(ReviewPageTest, HeaderFromTheReport) {
  ReviewHeader header;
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

// The data element of a page.
nlohmann::json PageData(const std::string& page) {
  // Without the element the result is a null JSON value, which the callers' is_object() check
  // turns into a plain test failure. The data is taken to end at the first "</script>", so a text
  // holding that tag unescaped would cut the JSON short and make the parse throw.
  const std::string open = "<script type=\"application/json\" id=\"review-data\">";
  const std::size_t start = page.find(open);
  if (start == std::string::npos) return nullptr;
  const std::size_t from = start + open.size();
  return nlohmann::json::parse(page.substr(from, page.find("</script>", from) - from));
}

TEST(ReviewPageTest, MoneyFirstThenChartThenControlsAndACsvLinePerRow) {
  const std::vector<Change> changes = {
      {"Standard basis", "2230", "", "Currency Conversion Rate", "1", "0.9", "", ""},
      {"Standard basis", "2230", "", "Currency Symbol", "USD", "EUR", "", ""},
      {"IA Card", "2240", "", "Note", "=1+2", "a, \"b\"", "", ""},
      {"PD Card", "2319", "Unit 2", "Voltage", "4160", "3.3", "V", "KV"},
  };
  ReviewHeader header;
  const std::string plain = RenderReviewPage(header, changes, {});
  // Each row carries its line of the changes file, under the file's heading.
  const nlohmann::json data = PageData(plain);
  ASSERT_TRUE(data.is_object());
  std::string lines = data["csv_heading"];
  // Cell 14 holds the row's CSV line with its line end. Joined in page order after the heading,
  // the lines must equal the whole changes file, which also shows that the rows keep the order of
  // the changes here.
  for (const auto& row : data["rows"]) lines += row[14].get<std::string>();
  EXPECT_EQ(lines, FormatChanges(changes, false));
  // The page reads from the top: money, chart, then the controls and the tables.
  const std::size_t chart = plain.find("<figure id=\"chart\">");
  const std::size_t controls = plain.find("<div class=\"controls\"");
  const std::size_t sections = plain.find("<div id=\"sections\">");
  EXPECT_LT(chart, controls);
  EXPECT_LT(controls, sections);
  EXPECT_EQ(plain.find("Project location factor"), std::string::npos);  // not known: not shown
  // The factor is shown as the text given; while it is empty, its label is left out too, as the
  // check above expects.
  header.project_factor = "1.0870 (labour 0.61, materials 0.28)";
  const std::string with_factor = RenderReviewPage(header, changes, {});
  EXPECT_NE(with_factor.find("<dt>Project location factor</dt><dd>1.0870 (labour 0.61, materials "
                             "0.28)</dd>"),
            std::string::npos);
}

TEST(ReviewPageTest, DataReadsBackEveryTextAndNeverClosesItsScript) {
  // Texts a store may hold: markup, quotes, escapes, control bytes, a byte
  // that is not UTF-8 (read as Latin-1) and one that is.
  const std::vector<std::string> texts = {
      "</script><!--",
      "say \"hi\"\\",
      "tab\there\nnew\rline\b\f",
      std::string("nul\x01\x1f\x7f", 6),
      "Gro\xdf",
      "Gr\xc3\xb6\xc3\x9f"
      "e \xe2\x82\xac",
      "",
  };
  std::vector<Change> changes;
  // The text goes into the seven members after the card, which are cells 1 to 7 of its row.
  for (const std::string& text : texts)
    changes.push_back({"Object", text, text, text, text, text, text, text});
  const std::string page = RenderReviewPage(ReviewHeader{}, changes, {});
  const std::size_t from = page.find("id=\"review-data\">");
  ASSERT_NE(from, std::string::npos);
  const std::size_t end = page.find("</script>", from);
  // HTML parsers treat "<!--" inside a script specially: with a "<script" after it, the next
  // "</script>" may no longer close the element.
  EXPECT_EQ(page.substr(from, end - from).find("<!--"), std::string::npos);
  const nlohmann::json data = PageData(page);
  ASSERT_TRUE(data.is_object());
  ASSERT_EQ(data["rows"].size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    // The lone byte 0xdf is expected as the UTF-8 form of the same Latin-1 letter; the other texts
    // come back unchanged.
    const std::string utf8 = texts[i] == "Gro\xdf" ? "Gro\xc3\x9f" : texts[i];
    const nlohmann::json& row = data["rows"][i];
    for (int cell = 1; cell <= 7; ++cell) EXPECT_EQ(row[cell], utf8) << cell;
  }
}

// Listed cards come first in the order given, each keeping the sequence of its own changes.
// Changes of unlisted cards follow just as they stood, not grouped by card: in the second case
// "c1", "d1", "c2" stay in that sequence behind "a1".
TEST(ReviewPageTest, OrderByCardsKeepsEachCardsOwnOrder) {
  // Each change is (card, field): the field tells where it came from.
  static const struct {
    std::vector<std::pair<std::string, std::string>> given;
    std::vector<std::string> order;
    std::vector<std::string> fields;  // the fields after ordering
  } kCases[] = {
      {{{"A", "a1"}, {"B", "b1"}, {"A", "a2"}, {"C", "c1"}, {"B", "b2"}, {"A", "a3"}},
       {"B", "A"},
       {"b1", "b2", "a1", "a2", "a3", "c1"}},
      {{{"C", "c1"}, {"D", "d1"}, {"A", "a1"}, {"C", "c2"}}, {"A"}, {"a1", "c1", "d1", "c2"}},
      {{{"A", "a1"}, {"A", "a2"}, {"B", "b1"}}, {"A", "B"}, {"a1", "a2", "b1"}},
      {{}, {"A"}, {}},
  };
  for (const auto& c : kCases) {
    std::vector<Change> changes;
    for (const auto& [card, field] : c.given) changes.push_back({card, "", "", field});
    OrderByCards(changes, c.order);
    std::vector<std::string> fields;
    for (const Change& change : changes) fields.push_back(change.field);
    EXPECT_EQ(fields, c.fields);
  }
}

TEST(ReviewPageTest, ChartShowsTheTwentyLargestChangesFirstOfEqualOnesFirst) {
  // 70 changes in a quantity, many of the same size (up and down): the
  // chart's bars are the 20 largest by size, the first change first of two
  // the same size; values that are not relative changes take no bar.
  std::vector<Change> changes;
  std::vector<std::pair<double, std::size_t>> expected;  // (-size, index)
  for (std::size_t i = 0; i < 70; ++i) {
    // 37 and 11 share no factor, so any eleven indexes in a row give each step once. Steps 10 and
    // 9 come six times each and step 8 seven times, which makes 19 bars. The twentieth is the
    // first change of step 7, E10, so the cut falls among changes of equal size.
    const int step = static_cast<int>((i * 37) % 11);  // 0..10, each some times
    const std::string after = std::to_string(i % 2 ? 100 + step : 100 - step);
    changes.push_back({"Area Card", "areas", "E" + std::to_string(i) + "#", "ArFootingDepth", "100",
                       after, "", ""});
    // The old value is 100, so the step is the size in percent. With it negated, a plain ascending
    // sort puts the largest first and, among equals, the lowest index.
    if (step != 0) expected.push_back({-step, i});
  }
  // A change from zero has no relative size, so it must take no bar despite its large difference.
  changes.push_back({"Area Card", "areas", "Z#", "ArFootingDepth", "0", "500", "", ""});
  std::sort(expected.begin(), expected.end());
  const std::string page = RenderReviewPage(ReviewHeader{}, changes, {});
  std::vector<std::string> shown;
  for (std::size_t at = page.find("<li class=\"bar"); at != std::string::npos;
       at = page.find("<li class=\"bar", at + 1)) {
    // Reads the entry name from the bar's text: it starts after a blank and ends before the "#",
    // which keeps E1 apart from E10.
    const std::size_t name = page.find(" E", at) + 1;
    shown.push_back(page.substr(name, page.find('#', name) - name));
  }
  ASSERT_EQ(shown.size(), 20u);
  for (std::size_t i = 0; i < shown.size(); ++i)
    EXPECT_EQ(shown[i], "E" + std::to_string(expected[i].second)) << i;
}

}  // namespace
}  // namespace zel_api
