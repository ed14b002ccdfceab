// Changes files read from disk in passes: the same changes and faults as the
// text is read whole, and the review page made from a file by zel review the
// same page as the one made from the file's text.
#include "pages/changes_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "pages/change_terms.h"
#include "pages/review_page.h"
#include "support/test_support.h"
#include "zel/zel.h"

namespace zel_api {
namespace {

// The tuple holds references, not copies, so a Change must outlive the expression that compares
// it. Comparing tuples covers the entry marker along with the eight texts; a field left out here
// would go unchecked in each test that compares through it.
auto Fields(const Change& c) {
  return std::tie(c.card, c.set, c.entry, c.field, c.before, c.after, c.units_before, c.units_after,
                  c.entry_change);
}

// Eight columns, with none for the entry change, so a file under this heading has its markers
// inferred from the values. It must stay defined above kFiles, whose texts are built from it
// during static initialization, in the order of definition.
const std::string kHeading8 = "card,set,entry,field,before,after,units before,units after\n";

// Files whose records a line reader could split wrongly (line breaks and
// quotes inside cells, CRLF, lone CRs, blank lines), files without markers
// (the entry's markers follow from its values), and faults after a record
// of several lines.
const struct {
  // Shown by SCOPED_TRACE, so a failure names its case.
  const char* name;
  bool json_lines;
  // A std::string rather than a literal, because some texts come from FormatChanges or are joined
  // to kHeading8 at start-up.
  std::string text;
} kFiles[] = {
    {"current csv with markers and a cell of lines", false,
     FormatChanges({{"T Card", "2230", "", "Project Location", "a\n\"b\"\r\nc", "x,y", "", ""},
                    {"W1 Card", "2307", "Item 1", "Qty", "1", "", "", "", EntryChange::kRemoved},
                    {"W1 Card", "2307", "Item 2", "Qty", "", "2", "", "", EntryChange::kAdded}},
                   false, /*dry_run=*/true)},
    {"old csv: markers inferred an entry at a time", false,
     kHeading8 + "W1 Card,2307,Item 1,Qty,1,,,\r\nW1 Card,2307,Item 1,Rate,2,,,\r\n"
                 "\r\nW1 Card,2307,Item 2,Qty,,3,,\nW1 Card,2307,Item 3,Qty,4,5,,\n"
                 "T Card,2230,,Name,\"x\ny\",,,"},
    {"lone carriage returns end records", false,
     kHeading8 + "A,1,e,f,1,2,,\rB,1,,g,\"p\rq\",3,,\r"},
    {"json lines, one without its marker: every marker inferred", true,
     "{\"card\":\"W1 Card\",\"set\":\"s\",\"entry\":\"I\",\"field\":\"Qty\",\"before\":\"\","
     "\"after\":\"1\",\"units_before\":\"\",\"units_after\":\"\",\"entry_change\":\"changed\"}\n"
     "\n{\"card\":\"W1 Card\",\"set\":\"s\",\"entry\":\"I\",\"field\":\"Rate\",\"before\":\"\","
     "\"after\":\"2\",\"units_before\":\"\",\"units_after\":\"\"}"},
    {"json lines of a dry run", true,
     FormatChanges({{"T Card", "2230", "", "Name", "a", "b", "", ""}}, true, /*dry_run=*/true)},
    {"a quote not closed after a record of lines", false,
     kHeading8 + "A,1,e,f,\"1\n2\",2,,\nB,1,e,f,\"open,2,,\nC,1,e,f,1,2,,\n"},
    {"a quote inside a cell", false, kHeading8 + "A,1,e,f,1\"2,3,,\nB,1,e,f,1,2,,\n"},
    {"a wrong marker", false,
     "card,set,entry,field,before,after,units before,units after,label,kind,"
     "before in after-currency,relative change,entry change\nA,1,,f,1,2,,,f,text,,,gone\n"},
    {"a line that is not JSON", true, "{\"card\":\"a\"}\n"},
    {"no heading", false, ""},
};

// ParseChanges on the whole text is the reference: for each file the reader must agree with it on
// success, error text, dry-run flag and records, so the table needs no expected results of its
// own.
TEST(ChangesReaderTest, AFileReadInPassesGivesWhatTheTextGives) {
  zel_test::TempDir dir;
  for (const auto& file : kFiles) {
    SCOPED_TRACE(file.name);
    std::vector<Change> whole;
    std::string whole_error;
    bool whole_dry = false;
    const bool parsed = ParseChanges(file.text, file.json_lines, whole, whole_error, &whole_dry);
    const std::string path = dir / "changes";
    zel_test::WriteFile(path, file.text);
    ChangesFile changes;
    std::string error;
    const bool opened = changes.Open(path, file.json_lines, error);
    std::vector<Change> passed;
    // A failed Open skips the pass, which leaves its message in error. A fault may therefore
    // surface in either step and still be compared with the one fault ParseChanges reports.
    const bool read =
        opened && changes.ForEach([&](const Change& c) { passed.push_back(c); }, error);
    EXPECT_EQ(read, parsed);
    EXPECT_EQ(error, whole_error);
    // For a refused text, agreeing on the refusal and its message is enough; records passed on
    // before the fault was met are not compared.
    if (!parsed) continue;
    EXPECT_EQ(changes.dry_run(), whole_dry);
    ASSERT_EQ(passed.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i)
      EXPECT_EQ(Fields(passed[i]), Fields(whole[i])) << i;
    // A second pass reads the same.
    std::size_t again = 0;
    // Here again is both the count of matches and the index of the record expected next. A
    // mismatch does not advance it, so the count reaches whole.size() only if every expected
    // record turned up in order.
    ASSERT_TRUE(changes.ForEach(
        [&](const Change& c) { again += Fields(c) == Fields(whole[again]); }, error));
    EXPECT_EQ(again, whole.size());
  }
  // The inferred markers of the old file, an entry at a time.
  std::vector<Change> old;
  std::string error;
  // Taken by position: kFiles[1] must remain the old CSV whose markers are inferred. Its blank
  // line gives no record, which leaves five.
  ASSERT_TRUE(ParseChanges(kFiles[1].text, false, old, error));
  ASSERT_EQ(old.size(), 5u);
  // Both fields of Item 1 have a value before and none after, so the entry as a whole counts as
  // removed. Item 2 has only a value after, hence added, and Item 3 goes from 4 to 5, hence kept.
  EXPECT_EQ(old[0].entry_change, EntryChange::kRemoved);
  EXPECT_EQ(old[1].entry_change, EntryChange::kRemoved);
  EXPECT_EQ(old[2].entry_change, EntryChange::kAdded);
  EXPECT_EQ(old[3].entry_change, EntryChange::kKept);
  EXPECT_EQ(old[4].before, "x\ny");
}

TEST(ChangesReaderTest, AFileChangedBetweenPassesFailsThePass) {
  zel_test::TempDir dir;
  const std::string path = dir / "changes.csv";
  const std::string text = FormatChanges({{"T Card", "2230", "", "Name", "a", "b", "", ""}}, false);
  zel_test::WriteFile(path, text);
  ChangesFile changes;
  std::string error;
  ASSERT_TRUE(changes.Open(path, false, error)) << error;
  int seen = 0;
  // The first pass runs on the untouched file, so the failures below come from the rewriting and
  // not from the file itself.
  ASSERT_TRUE(changes.ForEach([&](const Change&) { ++seen; }, error)) << error;
  EXPECT_EQ(seen, 1);
  // Longer; or as long, the change's line now blank lines: either is found.
  const std::size_t heading_end = text.find('\n') + 1;
  // The second text has exactly the old length and an intact heading, so comparing sizes would not
  // reveal it; the pass has to notice that the one change it should give is gone.
  const std::string changed[] = {
      text + "A,1,,f,1,2,,,f,text,,,changed\n",
      text.substr(0, heading_end) + std::string(text.size() - heading_end, '\n')};
  // The same ChangesFile is used without a new Open, since what it learned on opening is what each
  // later pass is held against.
  for (const std::string& now : changed) {
    zel_test::WriteFile(path, now);
    EXPECT_FALSE(changes.ForEach([](const Change&) {}, error));
    EXPECT_EQ(error, "changed while it was read");
  }
}

TEST(ChangesReaderTest, ChartKeepsTheLargestRelativeChangesInOrderOfTheFile) {
  // Thirty money changes of one card, relative changes (k % 10 + 1) / 10 with
  // signs alternating: the chart shows the twenty largest by size, a tie kept
  // in the order of the file.
  std::vector<Change> changes;
  for (int k = 0; k < 30; ++k) {
    const int step = k % 10 + 1;
    // Even k rises and odd k falls: k = 8 goes from 100 to 190, relative 0.9, and k = 9 from 100
    // to 0, relative -1. Ranking by signed value instead of size would put the falls last.
    changes.push_back({"CD Card", "2250", "Item " + std::to_string(k), "CsFreightCharges", "100",
                       std::to_string(k % 2 ? 100 - 10 * step : 100 + 10 * step), "", ""});
  }
  std::vector<std::string> expected;
  // Each step belongs to three items. Steps 10 down to 5 fill 18 places, starting with Items 9, 19
  // and 29; step 4 fills the last two with Items 3 and 13, and Item 23 is cut, so the limit falls
  // inside a tie.
  for (int step = 10; step >= 1 && expected.size() < 20; --step) {
    for (int k = 0; k < 30; ++k) {
      if (k % 10 + 1 == step && expected.size() < 20)
        expected.push_back("Item " + std::to_string(k));
    }
  }
  const std::string page = RenderReviewPage(ReviewHeader{}, changes, {});
  const std::string chart = page.substr(page.find("<ol class=\"bars\""));
  std::vector<std::string> shown;
  const std::string open = "<span class=\"name\">CD Card \u00b7 ";
  // The search stops at the end of the first list, so the same markup further down the page is not
  // counted.
  for (std::size_t at = chart.find(open); at != std::string::npos && at < chart.find("</ol>");
       at = chart.find(open, at + 1)) {
    // The entry is the text between the card's separator and the next one, such as "Item 9".
    const std::size_t from = at + open.size();
    shown.push_back(chart.substr(from, chart.find(" \u00b7 ", from) - from));
  }
  EXPECT_EQ(shown, expected);
  EXPECT_NE(page.find("The 20 largest relative changes"), std::string::npos);
}

TEST(ChangesReaderTest, ReviewOfAFileIsThePageOfItsText) {
  zel_test::TempDir dir;
  std::vector<Change> changes = {
      {"Standard basis", "2230", "", "Currency Conversion Rate", "1", "0.9", "", ""},
      {"Standard basis", "2230", "", "Currency Symbol", "USD", "EUR", "", ""},
      {"Standard basis", "2230", "", "Country Symbol", "66", "12", "", ""},
  };
  // Values fall for k below 5, stay at 105 for k = 5 and rise after that. The two cards alternate
  // and the item names repeat every seven, so changes of one card are not adjacent in the file.
  for (int k = 0; k < 40; ++k) {
    changes.push_back({k % 2 ? "CD Card" : "ER Card", "2250", "Item " + std::to_string(k % 7),
                       k % 2 ? "CsFreightCharges" : "Note", std::to_string(100 + k),
                       std::to_string(90 + 3 * k), "", ""});
  }
  const std::string report =
      " Project Name | Sample\n Scenario Name | Base\n Plant Location CHILE - ZEL Code | 12\n"
      "LABOR = 0.8\n------ ER Card information ------\n";
  const std::string report_path = dir / "run.txt";
  zel_test::WriteFile(report_path, report);
  for (const bool json_lines : {false, true}) {
    SCOPED_TRACE(json_lines ? "json lines" : "csv");
    const std::string path = dir / (json_lines ? "run.jsonl" : "run.csv");
    const std::string text = FormatChanges(changes, json_lines);
    zel_test::WriteFile(path, text);
    char* expected = nullptr;
    // The library gets the texts with their lengths, plus the same paths and cache folder as the
    // command below, so that the two pages can be equal byte for byte.
    ASSERT_EQ(zel_review_page(text.data(), text.size(), path.c_str(), report.data(), report.size(),
                              report_path.c_str(), (dir / "cache").c_str(), &expected),
              ZEL_OK);
    // Copied first, because the buffer is given back with zel_free on the next line.
    const std::string want = expected;
    zel_free(expected);
    // Makes sure the reference is a real review page before anything is compared with it.
    ASSERT_NE(want.find("Relocation review"), std::string::npos);
    const std::string page_path = dir / "page.html";
    const zel_test::RunResult written = zel_test::RunZel(
        {"--cache-dir", dir / "cache", "review", path, "--report", report_path, "-o", page_path});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(zel_test::ReadFile(page_path), want);
    const zel_test::RunResult shown = zel_test::RunZel(
        {"--cache-dir", dir / "cache", "review", path, "--report", report_path, "-o", "-"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    // With "-" the page goes to standard output, and equality means nothing else may be printed
    // there.
    EXPECT_EQ(shown.out, want);
  }
  // A file wrong far down is refused before anything is written.
  const std::string bad = dir / "bad.csv";
  zel_test::WriteFile(bad, FormatChanges(changes, false) + "A,1\n");
  const std::string page_path = dir / "bad.html";
  const zel_test::RunResult refused =
      zel_test::RunZel({"--cache-dir", dir / "cache", "review", bad, "-o", page_path});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("line 45: 2 cells, not 13: not a changes file"), std::string::npos)
      << refused.err;
  EXPECT_FALSE(std::filesystem::exists(page_path));
}

}  // namespace
}  // namespace zel_api
