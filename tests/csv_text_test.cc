// The spreadsheet escape of the CSV files the tool writes: which cells get a
// leading quote, and that every reader of those files gives back exactly the
// text that was written, whatever quotes it began with.
#include "host/csv_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/changes.h"
#include "relocdb/location_table.h"

namespace {

struct CellCase {
  std::string text;
  std::string cell;  // as CsvCell writes it
};

const std::vector<CellCase>& Cells() {
  static const std::vector<CellCase> cases = {
      // Formulas and what a spreadsheet takes for one.
      {"=1+2", "'=1+2"},
      {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"@x", "'@x"},
      {"-", "'-"},
      {"+", "'+"},
      {"-2+3", "'-2+3"},
      {"+1 M", "'+1 M"},
      {"-inf", "'-inf"},
      {"-0x10", "'-0x10"},
      {"\tx", "'\tx"},
      {"\rx", "\"'\rx\""},
      {"=a,b", "\"'=a,b\""},
      // Numbers stay numbers.
      {"-1.5", "-1.5"},
      {"+3", "+3"},
      {"1e-5", "1e-5"},
      {"-.5", "-.5"},
      {"-7.", "-7."},
      {"-2E+10", "-2E+10"},
      // A text that begins with quotes before a formula keeps them all.
      {"'=x", "''=x"},
      {"''=x", "'''=x"},
      {"'-1.5", "''-1.5"},
      {"'\tx", "''\tx"},
      // Quotes before anything else, and plain texts, are left alone.
      {"'", "'"},
      {"''", "''"},
      {"'x", "'x"},
      {"'1", "'1"},
      {"x=1", "x=1"},
      {"plain text", "plain text"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {" padded ", "\" padded \""},
      {"two\nlines", "\"two\nlines\""},
  };
  return cases;
}

TEST(CsvTextTest, EscapesWhatASpreadsheetWouldRunAndNothingElse) {
  for (const CellCase& c : Cells()) {
    SCOPED_TRACE("text: " + c.text);
    EXPECT_EQ(zu::CsvCell(c.text), c.cell);
    std::string line = "x,";
    zu::AppendCsvCell(line, c.text);
    EXPECT_EQ(line, "x," + c.cell);
    EXPECT_EQ(zu::UnescapeSpreadsheetCell(zu::EscapeSpreadsheetCell(c.text)), c.text);
  }
}

TEST(CsvTextTest, PlainNumbersAreOnlyDecimalNumbers) {
  for (const char* number : {"0", "-1.5", "+3", "1e-5", ".5", "5.", "-2E+10", "007"})
    EXPECT_TRUE(zu::IsPlainNumber(number)) << number;
  for (const char* text : {"", "-", "+", ".", "-.", "1e", "1e+", "--1", "1.2.3", " 1", "1 ", "-inf",
                           "nan", "0x10", "1,5", "1 M", "=1"})
    EXPECT_FALSE(zu::IsPlainNumber(text)) << text;
}

// Every cell through the location table's writer and reader: one table whose
// rows hold each case in every column.
TEST(CsvTextTest, LocationTableReadsBackEveryCellItWrote) {
  std::vector<std::vector<std::string>> rows;
  for (const CellCase& c : Cells()) rows.push_back({c.text, "x", c.text});
  // (The reader drops a record whose cells are all empty: "x" keeps each.)
  const std::string text = zel_relocdb::WriteCsv(rows);
  std::vector<std::vector<std::string>> back;
  std::vector<int> lines;
  std::string error;
  ASSERT_TRUE(zel_relocdb::ReadCsv(text, back, lines, error)) << error;
  EXPECT_EQ(back, rows);
  EXPECT_NE(text.find("\r\n'=cmd|' /C calc'!A0,x,'=cmd|' /C calc'!A0\r\n"), std::string::npos);
}

// And through the changes file: written, then read as zel review reads it.
TEST(CsvTextTest, ChangesFileReadsBackEveryCellItWrote) {
  std::vector<zel_api::Change> changes;
  for (const CellCase& c : Cells()) {
    zel_api::Change change{"T Card", "2230", "", "Field", c.text, c.text, "", c.text};
    changes.push_back(change);
  }
  const std::string text = zel_api::FormatChanges(changes, /*json_lines=*/false);
  EXPECT_NE(text.find("\nT Card,2230,,Field,'-,'-,,'-,Field,text,,,changed\n"), std::string::npos);
  std::vector<zel_api::Change> back;
  std::string error;
  ASSERT_TRUE(zel_api::ParseChanges(text, /*json_lines=*/false, back, error)) << error;
  ASSERT_EQ(back.size(), changes.size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    SCOPED_TRACE("text: " + changes[i].before);
    EXPECT_EQ(back[i].before, changes[i].before);
    EXPECT_EQ(back[i].after, changes[i].after);
    EXPECT_EQ(back[i].units_after, changes[i].units_after);
  }
  // JSON lines carry texts as they are: no escape there.
  const std::string lines = zel_api::FormatChanges({changes[1]}, /*json_lines=*/true);
  EXPECT_NE(lines.find("\"before\":\"=cmd|' /C calc'!A0\""), std::string::npos) << lines;
}

struct ReadCase {
  std::string text;
  std::vector<std::vector<std::string>> records;  // up to the fault, if any
  std::vector<int> lines;                         // where each record began
  zu::CsvFault fault;
  int fault_line;
};

// The one record reader: quotes, doubled quotes, CRLF and lone CR, line feeds
// inside quoted cells (counted in the line numbers), the spreadsheet escape,
// and where each fault is found.
TEST(CsvTextTest, ReaderGivesRecordsLinesAndFaults) {
  using F = zu::CsvFault;
  const std::vector<ReadCase> cases = {
      {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}, {1, 2}, F::kNone, 0},
      {"a,b\r\nc\rd\r\n", {{"a", "b"}, {"c"}, {"d"}}, {1, 2, 3}, F::kNone, 0},
      {"\"x,\"\"y\"\"\",z\n", {{"x,\"y\"", "z"}}, {1}, F::kNone, 0},
      {"\"two\nlines\",1\nnext\n", {{"two\nlines", "1"}, {"next"}}, {1, 3}, F::kNone, 0},
      {"\"crlf\r\ninside\"\r\n", {{"crlf\r\ninside"}}, {1}, F::kNone, 0},
      {"\n,\n", {{""}, {"", ""}}, {1, 2}, F::kNone, 0},
      {"'=x,''=y,'z,\"'-1\"", {{"=x", "'=y", "'z", "-1"}}, {1}, F::kNone, 0},
      {"\"a\"\r", {{"a"}}, {1}, F::kNone, 0},
      {"ok\n\"open\nstill", {{"ok"}}, {1}, F::kQuoteNotClosed, 2},
      {"ok\n\"a\nb\"c", {{"ok"}}, {1}, F::kTextAfterClosingQuote, 3},
      {"\"a\"\rb", {}, {}, F::kTextAfterClosingQuote, 1},
      {"x\nab\"c", {{"x"}}, {1}, F::kQuoteInsideField, 2},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE("text: " + c.text);
    zu::CsvReader reader(c.text);
    std::vector<std::vector<std::string>> records;
    std::vector<int> lines;
    std::vector<std::string> cells;
    bool ok = true;
    while (ok && !reader.AtEnd()) {
      ok = reader.Next(cells);
      if (ok) records.push_back(cells), lines.push_back(reader.record_line());
    }
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(reader.fault(), c.fault);
    if (!ok) {
      EXPECT_EQ(reader.fault_line(), c.fault_line);
    }
    EXPECT_EQ(ok, c.fault == F::kNone);
  }
}

// Both files' readers name the fault and its line as they always have.
TEST(CsvTextTest, FileReadersKeepTheirMessages) {
  std::vector<std::vector<std::string>> rows;
  std::vector<int> lines;
  std::string error;
  EXPECT_FALSE(
      zel_relocdb::ReadCsv("\xEF\xBB\xBF"
                           "a\n\"b\n",
                           rows, lines, error));
  EXPECT_EQ(error, "line 2: a quoted field is not closed");
  std::vector<zel_api::Change> changes;
  const std::string heading = "card,set,entry,field,before,after,units_before,units_after\n";
  EXPECT_FALSE(zel_api::ParseChanges(heading + "a,b,c,d,e,f,g,\"h\n", false, changes, error));
  EXPECT_EQ(error, "line 2: a quote is not closed");
  EXPECT_FALSE(zel_api::ParseChanges(heading + "a,b\n", false, changes, error));
  EXPECT_EQ(error, "line 2: 2 cells, not 8");
  EXPECT_FALSE(zel_api::ParseChanges("card,set\n", false, changes, error));
  EXPECT_EQ(error, "line 1: not the heading of a changes file");
}

}  // namespace
