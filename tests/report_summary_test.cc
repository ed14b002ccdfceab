/*
 * Checks the count of rows and changed rows that a report's text gives for its sections. Small
 * hand-written reports go through CountReportSections, and each one settles a single rule on what
 * is a heading, a row or a change. A large generated report then goes through two ReportTally
 * objects, one fed the text whole and one fed a file from an offset, and their sections and
 * factors must agree. Both tests compare section lists as text made by Describe.
 */
#include "pages/report_summary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

using zel_api::CountReportSections;
using zel_api::SectionCount;

// Turns the list into one string, so a single comparison covers names, counts and order, and a
// failure prints readably. {"T Card", 2, 1} holds rows before changed and becomes "T Card: 1 of 2;
// "; an empty list gives an empty string.
std::string Describe(const std::vector<SectionCount>& sections) {
  std::string text;
  for (const SectionCount& s : sections)
    text += s.section + ": " + std::to_string(s.changed) + " of " + std::to_string(s.rows) + "; ";
  return text;
}

struct CountCase {
  const char* what;
  std::string report;
  std::vector<SectionCount> expected;
};

TEST(CountReportSections, CountsRowsAndChangesBySection) {
  const std::vector<CountCase> cases = {
      {"rows before any heading are not counted",
       "\nZEQ#|A | 1 | 2\n\n--------T Card information--------\nZEQ#|A | 1 | 1",
       {{"T Card", 1, 0}}},
      {"a changed row, blanks and tabs around the columns aside",
       "\n\n--------T Card information--------\n   1|A |  1.000 \t|\t 1.000\r\n   2|B | 1 | 2",
       {{"T Card", 2, 1}}},
      {"column headings are not rows",
       "\n--------T Card information--------\nZEQ#|  | Before | After Relocation\n    |  | From "
       "COA | x\n    |  | ACTION CODE | y\n | Before |                 After | z\n 1| a | 1 | 2",
       {{"T Card", 1, 1}}},
      {"a row needs three bars",
       "\n--------T Card information--------\n a | 1 | 2\n a | b | 1 | 2",
       {{"T Card", 1, 1}}},
      {"a closing bar leaves the last column empty",
       "\n--------T Card information--------\n a | b | 1 |\n a | b | | ",
       {{"T Card", 2, 1}}},
      {"the power-distribution subsections count towards its card",
       "\n--------PD Card information--------\n a | b | 1 | 2\n--------PD LINE--------\n a | b | "
       "1 | 1\n--------PD UNIT information--------\n a | b | 3 | 4",
       {{"PD Card", 3, 2}}},
      {"a section that comes back adds to its first count",
       "\n--------Aa--------\n a | b | 1 | 2\n--------Bb--------\n a | b | 1 | "
       "1\n--------Aa--------\n "
       "a | b | 5 | 6",
       {{"Aa", 2, 2}, {"Bb", 1, 0}}},
      {"a line of dashes alone is no heading, nor a row",
       "\n--------Aa--------\n a | b | 1 | 2\n------------\n a | b | 1 | 1",
       {{"Aa", 2, 1}}},
      {"a dashed line with a carriage return inside is no heading",
       "\n--------Aa--------\n--------B\rC--------\n a | b | 1 | 2",
       {{"Aa", 1, 1}}},
      {"a report ending in a line feed has no empty last row",
       "\n--------Aa--------\n a | b | 1 | 2\n",
       {{"Aa", 1, 1}}},
      {"a heading needs two letters between its dashes",
       "\n--------Aa--------\n a | b | 1 | 2\n--------C--------\n a | b | 1 | 1",
       {{"Aa", 2, 1}}},
      {"a report written with CRLF line ends (Windows) counts as with LF",
       "\r\n--------Aa--------\r\n a | b | 1 | 2\r\n--------Bb--------\r\n a | b | 3 | 3\r\n",
       {{"Aa", 1, 1}, {"Bb", 1, 0}}},
      {"an empty report has no sections", "", {}},
  };
  for (const CountCase& c : cases) {
    const std::vector<SectionCount> counted = CountReportSections(c.report);
    EXPECT_EQ(Describe(counted), Describe(c.expected)) << c.what;
  }
}

// A report read from its file a piece at a time is counted as the same text
// held whole: lines cut by the pieces' ends, a line longer than a piece, a
// file without a last line feed, and the part before an offset left out.
TEST(ReportTally, AFileReadInPiecesCountsAsItsTextWhole) {
  // Its length is the offset given to File below. If the offset were ignored, "Old" would show up
  // as an eighth section.
  std::string before = "\n--------Old--------\n a | b | 1 | 2\n";
  std::string text = "\n Factor_A = 1.5\n   ConvRate   =   0.90  \n";
  for (int section = 0; section < 40; ++section) {
    text += "\n\n--------Card " + std::to_string(section % 7) + " information--------";
    // Forty headings share seven names, so later sections add to earlier counts. The row total
    // grows from 900 to 2343.
    for (int row = 0; row < 900 + section * 37; ++row) {
      text += '\n';
      // The padding of 0 to 49 blanks varies the line lengths, so piece ends fall at different
      // places within a line. The two values agree only when row % 15 is 0, 1 or 2, so both
      // changed and unchanged rows occur.
      text += std::to_string(row) + "|Field " + std::to_string(row) + std::string(row % 50, ' ') +
              " | " + std::to_string(row % 3) + " | " + std::to_string(row % 5);
    }
    if (section == 20) text += "\n a | b | " + std::string(3 << 20, 'x') + " | y";
  }
  text += "\n last | row | 1 | 2";  // no line feed after it
  zel_test::TempDir dir;
  const std::string path = dir / "report.txt";
  // Binary mode keeps a line feed one byte on Windows too; otherwise before.size() would not be
  // the offset at which the text starts.
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(before.data(), 1, before.size(), file);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);

  zel_api::ReportTally whole, pieces;
  whole.Text(text);
  ASSERT_TRUE(pieces.File(path, static_cast<long>(before.size())));
  EXPECT_EQ(Describe(pieces.sections()), Describe(whole.sections()));
  EXPECT_EQ(whole.sections().size(), 7u);
  EXPECT_EQ(pieces.factors(), whole.factors());
  // Checked against literal values as well, since two tallies that were wrong alike would still
  // agree with each other.
  EXPECT_EQ(whole.factors(), (std::vector<std::pair<std::string, std::string>>{
                                 {"Factor_A", "1.5"}, {"ConvRate", "0.90"}}));
  zel_api::ReportTally missing;
  EXPECT_FALSE(missing.File(dir / "no-such-report.txt"));
}

}  // namespace
