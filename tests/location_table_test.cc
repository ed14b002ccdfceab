// The table view of the relocation database: the CSV reader and writer, and
// zel relocdb export-table, import-table and set-rates run through the built
// tool on the shipped database.
#include "relocdb/location_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/value.h"
#include "support/reliability_support.h"
#include "support/test_support.h"

namespace {

using json = nlohmann::ordered_json;
using Rows = std::vector<std::vector<std::string>>;
using zel_test::RunResult;
using zel_test::RunZel;
using zel_test::TempDir;

// Covers the cells that force quoting: commas, double quotes, line breaks inside a cell, and a
// blank, empty or trailing-blank cell, whose exact content must survive a write followed by a
// read.
TEST(LocationTableTest, CsvKeepsCommasQuotesLineBreaksAndBlanks) {
  const Rows rows = {{"name", "code", "list"},
                     {"A, B", "say \"hi\"", "10\n20\n \n30"},
                     {" ", "", "trailing "},
                     {"\"", ",", "\r\n"}};
  const std::string text = zel_relocdb::WriteCsv(rows);
  // The header record takes 14 characters plus its CRLF, so the search from 16 finds the CRLF that
  // ends the first data record. The breaks inside that record are bare LFs and cannot match. The
  // compared text is therefore the header and one full record.
  EXPECT_EQ(text.substr(0, text.find("\r\n", 16) + 2),
            "name,code,list\r\n\"A, B\",\"say \"\"hi\"\"\",\"10\n20\n \n30\"\r\n");
  Rows back;
  std::vector<int> lines;
  std::string error;
  ASSERT_TRUE(zel_relocdb::ReadCsv(text, back, lines, error)) << error;
  EXPECT_EQ(back, rows);
  EXPECT_EQ(lines, (std::vector<int>{1, 2, 6, 7}));
}

TEST(LocationTableTest, CsvReadsWhatSpreadsheetsWriteAndNamesTheLineOfABadQuote) {
  struct Case {
    const char* text;
    Rows rows;
    const char* error;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBFname,code\nX,1\n", {{"name", "code"}, {"X", "1"}}, ""},
      {"name,code\r\nX,1", {{"name", "code"}, {"X", "1"}}, ""},
      {"a,b\n,\n\nc,\n", {{"a", "b"}, {"c", ""}}, ""},
      {"a,b\n\"x\ny,2\n", {}, "line 2: a quoted field is not closed"},
      {"a,b\nx\"y,2\n", {}, "line 2: a double quote inside a field that does not begin with one"},
      {"a,b\n\"x\"y,2\n", {}, "line 2: text after the closing quote of a field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Rows rows;
    std::vector<int> lines;
    std::string error;
    const bool ok = zel_relocdb::ReadCsv(c.text, rows, lines, error);
    // A case expects success exactly when its error text is empty, so one table serves both
    // outcomes.
    EXPECT_EQ(ok, std::string(c.error).empty());
    EXPECT_EQ(error, c.error);
    // Rows are compared only after a successful read; what a refused text leaves in them is not
    // part of the test.
    if (ok) {
      EXPECT_EQ(rows, c.rows);
    }
  }
}

// The shipped relocation database in a cache folder of its own.
class LocationTableCommands : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs against a cache
  // without the database.
  void SetUp() override {
    const RunResult db =
        RunZel({"--cache-dir", Cache(), "relocdb", "import", zel_test::kSampleRelocDb});
    ASSERT_EQ(db.status, 0) << db.err;
  }
  std::string Cache() const { return dir_ / "cache"; }
  // Takes the arguments by value because it puts the cache folder and the relocdb command in front
  // of them. Commands outside relocdb, or runs on another cache, must call RunZel directly.
  RunResult Zel(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--cache-dir", Cache(), "relocdb"});
    return RunZel(args);
  }
  // Tests take this text before and after a command and compare the two, so a mere change of order
  // in the output also counts as a difference.
  std::string Export() const { return Zel({"export"}).out; }
  // Goes through a real file and the CSV reader, and leaves table.csv in the test's folder, where
  // RoundTripGivesTheSameDatabase imports it again. The checks are EXPECTs because ASSERT cannot
  // be used in a function that returns a value.
  Rows ExportedTable() const {
    const RunResult run = Zel({"export-table", dir_ / "table.csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    Rows rows;
    std::vector<int> lines;
    std::string error;
    EXPECT_TRUE(zel_relocdb::ReadCsv(zel_test::ReadFile(dir_ / "table.csv"), rows, lines, error));
    return rows;
  }
  // Looks the name up in the header row, so tests do not depend on column positions. The name must
  // be there: for an unknown one the result is the header's width, one past the last valid index.
  static std::size_t Column(const Rows& table, const std::string& name) {
    return std::find(table[0].begin(), table[0].end(), name) - table[0].begin();
  }
  // Returns a copy, so a test can edit the row and append it as a new location without touching
  // the original. An unknown name gives an empty row, which callers must not index.
  static std::vector<std::string> RowOf(const Rows& table, const std::string& name) {
    for (const auto& row : table) {
      if (row[0] == name) return row;
    }
    return {};
  }
  // Returns the path so that the call can stand directly as the argument of import-table.
  std::string Write(const Rows& table, const std::string& name = "edited.csv") const {
    zel_test::WriteFile(dir_ / name, zel_relocdb::WriteCsv(table));
    return dir_ / name;
  }

  // GoogleTest builds a new fixture object for each test, so the cache and the CSV files in here
  // are not shared between tests.
  TempDir dir_;
};

TEST_F(LocationTableCommands, RoundTripGivesTheSameDatabase) {
  const std::string before = Export();
  const Rows table = ExportedTable();
  ASSERT_EQ(table.size(), 44u);  // the header, 42 locations and the retain sentinel
  const RunResult imported = Zel({"import-table", dir_ / "table.csv"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  // The division operator binds tighter than the plus, so the path is joined first and then placed
  // in the message. The 43 rows left alone are the table's 44 without its header.
  EXPECT_EQ(imported.err,
            "zel: " + dir_ / "table.csv" + ": 0 locations added, 0 changed, 43 left alone\n");
  EXPECT_EQ(Export(), before);

  // Built from the table alone, every location and its country data come out
  // exactly as shipped, slot order included.
  const RunResult built =
      RunZel({"--cache-dir", dir_ / "fresh", "relocdb", "import-table", dir_ / "table.csv"});
  ASSERT_EQ(built.status, 0) << built.err;
  // ordered_json keeps objects as sequences, so comparing two of them also compares the order of
  // their slots.
  const json shipped = json::parse(before)["objects"];
  const json fresh =
      json::parse(RunZel({"--cache-dir", dir_ / "fresh", "relocdb", "export"}).out)["objects"];
  EXPECT_EQ(fresh.size(), 43u);
  // The loop goes over the rebuilt objects, so anything the shipped database holds beyond these 43
  // is not compared.
  for (auto it = fresh.begin(); it != fresh.end(); ++it) EXPECT_EQ(it.value(), shipped[it.key()]);
}

// Texts a spreadsheet would run go out with a leading quote and come back
// without it: a table imported, exported and imported again leaves the
// database exactly as the first import made it.
TEST_F(LocationTableCommands, FormulaTextsAreEscapedInTheFileAndRoundTripExactly) {
  // The texts are dealt out in pairs, two columns for each of five locations. "'=x" and "''=x"
  // already begin with a quote and must gain exactly one more, or the import could not tell them
  // from escaped formulas. "-1.5" is a plain number and must go out unchanged.
  const std::vector<std::string> texts = {
      "=cmd|' /C calc'!A0", "-", "+", "@x", "\tx", "\rx", "'=x", "''=x", "-1.5", "=a,b"};
  const char* const columns[] = {"TCard_Project Location", "TCard_Prepared by"};
  const char* const locations[] = {"GERMANY", "FRANCE", "SPAIN", "ITALY", "BELGIUM"};
  Rows table = ExportedTable();
  std::size_t next = 0;
  for (const char* location : locations) {
    auto row =
        std::find_if(table.begin(), table.end(), [&](const auto& r) { return r[0] == location; });
    ASSERT_NE(row, table.end()) << location;
    for (const char* column : columns) (*row)[Column(table, column)] = texts[next++];
  }
  // Guards the pairing: ten texts for five locations times two columns, so none is left untested.
  ASSERT_EQ(next, texts.size());
  // The user's own file holds the first formula as it is, unescaped.
  std::string file = zel_relocdb::WriteCsv(table);
  // WriteCsv has already escaped the cell. Erasing the one character after the comma turns
  // ",'=cmd|" into ",=cmd|", the form a user would type, and the import has to accept that as
  // well.
  const std::size_t escaped = file.find(",'=cmd|");
  ASSERT_NE(escaped, std::string::npos);
  file.erase(escaped + 1, 1);
  zel_test::WriteFile(dir_ / "formulas.csv", file);
  const RunResult imported = Zel({"import-table", dir_ / "formulas.csv"});
  ASSERT_EQ(imported.status, 0) << imported.err;

  // The database holds each text as it is.
  const std::string after_import = Export();
  const json objects = json::parse(after_import)["objects"];
  next = 0;
  // The codes follow the order of the locations above, GERMANY 36 to BELGIUM 35, so counting
  // through texts from 0 again meets each text in the cell it was written to.
  for (const char* code : {"36", "38", "40", "39", "35"}) {
    const json& data = objects[std::string("$$$___Country Data - ") + code];
    for (const char* column : columns) EXPECT_EQ(data[column], texts[next++]) << code << column;
  }

  // The file export-table writes holds them escaped.
  const RunResult exported = Zel({"export-table", dir_ / "out.csv"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const std::string written = zel_test::ReadFile(dir_ / "out.csv");
  // The commas on both sides pin the whole cell, not just part of it. The texts with a carriage
  // return or a comma need CSV quoting too, and there the escaping quote sits inside the double
  // quotes.
  for (const char* cell : {",'=cmd|' /C calc'!A0,", ",'-,", ",'+,", ",'@x,", ",'\tx,", ",\"'\rx\",",
                           ",'''=x,", ",''=x,", ",-1.5,", ",\"'=a,b\","}) {
    EXPECT_NE(written.find(cell), std::string::npos) << "no cell " << cell;
  }
  EXPECT_EQ(written.find(",=cmd"), std::string::npos);

  // Imported again, it changes nothing.
  const RunResult again = Zel({"import-table", dir_ / "out.csv"});
  EXPECT_EQ(again.status, 0) << again.err;
  // Zero changed shows that the reader takes off exactly the one quote the writer added; otherwise
  // the edited locations would count as changed.
  EXPECT_EQ(again.err,
            "zel: " + dir_ / "out.csv" + ": 0 locations added, 0 changed, 43 left alone\n");
  EXPECT_EQ(Export(), after_import);
}

TEST_F(LocationTableCommands, BadTableIsRefusedWholeWithEveryProblemNamed) {
  const std::string before = Export();
  Rows table = ExportedTable();
  const std::string file = dir_ / "edited.csv";
  // ATLANTIS has a new name and code and no fault of its own. It is there to show that a good row
  // is not imported when others are refused.
  std::vector<std::string> fine = RowOf(table, "GERMANY");
  fine[0] = "ATLANTIS";
  fine[1] = "90";
  std::vector<std::string> twice = RowOf(table, "FRANCE");  // name and code again
  std::vector<std::string> shared = fine;                   // GERMANY's code
  shared[0] = "LEMURIA";
  shared[1] = "36";
  std::vector<std::string> flagged = fine;
  flagged[0] = "MU";
  flagged[1] = "91";
  // This bad frequency is missing from the first run's messages, because the check that finds it
  // comes only after the cells themselves are right. The second half of the test brings it out.
  flagged[Column(table, "GELECCard_GpPowerSupplyFrequency")] = "55";
  flagged[Column(table, "CurrencyLeveler_US")] = "one";
  table[0].push_back("Colour");
  // Every row gets an empty cell under the new heading, so the rows keep the header's width and
  // the unknown column is the only thing wrong with it.
  for (std::size_t r = 1; r < table.size(); ++r) table[r].push_back("");
  for (auto* row : {&fine, &twice, &shared, &flagged}) {
    row->push_back("");
    table.push_back(*row);
  }
  Write(table);
  const RunResult run = Zel({"import-table", file});
  EXPECT_EQ(run.status, 2);
  // Rows are numbered from the header as 1, so the 44 exported rows end at 44 and the four added
  // ones are 45 to 48. Row 46 repeats both name and code and is reported twice, which makes five
  // problems in all.
  EXPECT_EQ(run.err,
            "zel: " + file +
                ": row 1, column Colour: unknown column: no relocator reads a country-data "
                "slot of this name\n"
                "zel: " +
                file +
                ": row 46 (FRANCE), column name: the name is also given in row 34\n"
                "zel: " +
                file +
                ": row 46 (FRANCE), column code: the code 38 is also given in row 34\n"
                "zel: " +
                file +
                ": row 47 (LEMURIA), column code: the code 36 is also given in row 32\n"
                "zel: " +
                file +
                ": row 48 (MU), column CurrencyLeveler_US: \"one\" is not a number\n"
                "zel: " +
                file + ": 5 problems; the relocation database " + zel_test::Joined(Cache(), "ZEL") +
                " is unchanged\n");
  EXPECT_EQ(Export(), before);

  // With the cells right, what the check finds on a row refuses it too.
  table[0].pop_back();
  for (auto& row : table) row.resize(table[0].size());
  // Of the last four rows this removes the middle two, FRANCE's copy and LEMURIA. ATLANTIS stays
  // at row 45 and MU moves up from 48 to 46, the number in the message below.
  table.erase(table.end() - 3, table.end() - 1);
  table.back()[Column(table, "CurrencyLeveler_US")] = "1";
  Write(table);
  const RunResult flagged_run = Zel({"import-table", file});
  EXPECT_EQ(flagged_run.status, 2);
  EXPECT_EQ(
      flagged_run.err,
      "zel: " + file +
          ": row 46 (MU), column GELECCard_GpPowerSupplyFrequency: out of "
          "range: \"55\" is not a frequency of 50 or 60 Hz (\"Unable to identify voltages for "
          "the relocated power supply frequency\": no voltage rule set is applied, the project "
          "keeps its voltages)\n"
          "zel: " +
          file + ": 1 problem; the relocation database " + zel_test::Joined(Cache(), "ZEL") +
          " is unchanged\n");
  EXPECT_EQ(Export(), before);
}

TEST_F(LocationTableCommands, SetRatesChangesOnlyTheRatesItNames) {
  const json before = json::parse(Export())["objects"];
  // The rows name their locations in three ways: by currency symbol, by name in another case, and
  // by code. EUR stands for six locations, so three rows set 6 + 1 + 1 = 8 rates.
  zel_test::WriteFile(dir_ / "rates.csv",
                      "location,rate,base\nEUR,0.95,US\njapan - east,150,us\n66,1.25,UK\n");
  const RunResult run = Zel({"set-rates", dir_ / "rates.csv"});
  ASSERT_EQ(run.status, 0) << run.err;

  // Row by row; a currency symbol stands for its locations in list order.
  struct Change {
    const char* location;
    const char* code;
    const char* slot;
    double rate;
  };
  const Change changes[] = {
      {"BELGIUM", "35", "TCard_GpCurrencyConversionRate_US", 0.95},
      {"GERMANY", "36", "TCard_GpCurrencyConversionRate_US", 0.95},
      {"NETHERLANDS", "37", "TCard_GpCurrencyConversionRate_US", 0.95},
      {"FRANCE", "38", "TCard_GpCurrencyConversionRate_US", 0.95},
      {"ITALY", "39", "TCard_GpCurrencyConversionRate_US", 0.95},
      {"SPAIN", "40", "TCard_GpCurrencyConversionRate_US", 0.95},
      {"JAPAN - EAST", "11", "TCard_GpCurrencyConversionRate_US", 150},
      {"UNITED STATES", "66", "TCard_GpCurrencyConversionRate_UK", 1.25},
  };
  json expected = before;
  std::string expected_out;
  for (const Change& change : changes) {
    const std::string object = std::string("$$$___Country Data - ") + change.code;
    expected_out += std::string(change.location) + " (" + change.code + ") " + change.slot + ": " +
                    zu::NumberToText(before[object][change.slot].get<double>()) + " -> " +
                    zu::NumberToText(change.rate) + "\n";
    // Overwriting an existing slot keeps its place in the ordered object, so the comparison below
    // fails if set-rates moves a slot or touches another one.
    expected[object][change.slot] = change.rate;
  }
  EXPECT_EQ(run.out, expected_out);
  EXPECT_EQ(run.err, "zel: " + dir_ / "rates.csv" + ": 8 rates set\n");
  EXPECT_EQ(json::parse(Export())["objects"], expected);

  // A table with one bad row changes nothing.
  const std::string after = Export();
  // The GBP row is valid and must still not be applied. The other three rows have one fault each,
  // in location, rate and base, which gives the three problems counted below.
  zel_test::WriteFile(dir_ / "bad.csv",
                      "location,rate,base\nGBP,1.1,US\nXYZ,2,US\nGERMANY,-1,US\nGERMANY,1,XX\n");
  const RunResult bad = Zel({"set-rates", dir_ / "bad.csv"});
  EXPECT_EQ(bad.status, 2);
  const std::string file = dir_ / "bad.csv";
  EXPECT_EQ(bad.err, "zel: " + file +
                         ": row 3 (XYZ), column location: \"XYZ\" is no listed location, ZEL "
                         "code or currency symbol\n"
                         "zel: " +
                         file +
                         ": row 4 (GERMANY), column rate: \"-1\" is not a positive number\n"
                         "zel: " +
                         file +
                         ": row 5 (GERMANY), column base: \"XX\" is no country base (US, UK, "
                         "EU, JP)\n"
                         "zel: " +
                         file + ": 3 problems; the relocation database " +
                         zel_test::Joined(Cache(), "ZEL") + " is unchanged\n");
  EXPECT_EQ(Export(), after);
}

TEST_F(LocationTableCommands, LocationAddedThroughTheTableRelocatesWithoutMissingData) {
  Rows table = ExportedTable();
  // Starting from NORWAY's row fills the new location's other cells with existing data. The name
  // and the code must both be new, since a repeated one makes the import refuse the table.
  std::vector<std::string> row = RowOf(table, "NORWAY");
  row[0] = "ICELAND";
  row[1] = "47";
  row[Column(table, "CountryName")] = "Iceland";
  row[Column(table, "TCard_Project Location")] = "Reykjavik";
  table.push_back(row);
  const RunResult imported = Zel({"import-table", Write(table)});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.err, "zel: " + dir_ / "edited.csv" +
                              ": 1 location added: ICELAND, 0 changed, 43 left alone\n");
  EXPECT_EQ(Zel({"check"}).status, 0);

  const RunResult project =
      RunZel({"project", "import", dir_ / "project", zel_test::kSampleProject});
  ASSERT_EQ(project.status, 0) << project.err;
  // The run must use this fixture's cache, the one that knows ICELAND. The lower-case engineering
  // location also shows that names match regardless of case.
  const RunResult run = RunZel({"--cache-dir", Cache(), "--host-log", dir_ / "host.log", "relocate",
                                dir_ / "project", "--plant", "ICELAND", "--engr", "iceland",
                                "--report", dir_ / "ZelReport.txt", "--quiet"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Every message and warning box the system showed: none about missing data.
  std::vector<std::string> messages;
  // The log holds one JSON object per line; only the calls that show text to the user are
  // collected.
  std::istringstream log(zel_test::ReadFile(dir_ / "host.log"));
  for (std::string line; std::getline(log, line);) {
    const json call = json::parse(line);
    if (call["call"] == "m_printf" || call["call"] == "MessageBoxA")
      messages.push_back(call["text"]);
  }
  // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
  // messages themselves.
  EXPECT_EQ(messages, std::vector<std::string>{});
  const std::string report = zel_test::ReadFile(dir_ / "ZelReport.txt");
  // The test put this city only into the ICELAND row, so finding it in the report shows that the
  // imported data reached the relocation.
  EXPECT_NE(report.find("Reykjavik"), std::string::npos);
}

}  // namespace
