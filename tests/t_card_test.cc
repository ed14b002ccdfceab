// General project data (T card): the report's opening block, the card's rows
// and stored values, the option defaults, the job-number rule and the
// currency list.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cards/card_relocators.h"
#include "host/system_constants.h"
#include "support/relocation_fixture.h"

namespace zel_test {
namespace {

// The tests keep one order: edit the JSON in project_ or relocdb_, call Import, run the card, then
// read back the results. An edit made after Import would come too late for that run.
class TCardTest : public RelocationFixture {
 protected:
  // Runs the T card relocator for the request and returns its result.
  int RunTCard(const char* plant, const char* engr, const char* projectCountrySymbol = "US") {
    QUANDEX request = Request(plant, engr);
    // snprintf cuts a symbol that is too long for the request's array and still terminates it.
    std::snprintf(request.szProjCountrySymbol, sizeof request.szProjCountrySymbol, "%s",
                  projectCountrySymbol);
    return RelocateTCard(Relocate(request).context);
  }
};

TEST_F(TCardTest, OpeningBlockRowsAndStoredValues) {
  // The before column holds 21 characters, so this 28-character name is shown as "Jonathan Q.
  // Doe-Smith".
  project_["records"]["2230"]["Prepared by"] = "Jonathan Q. Doe-Smithers III";
  Import();
  EXPECT_EQ(RunTCard("GERMANY", "FRANCE"), 1);

  // The rates agree with the factors printed above them: 2.00 / 0.50 = 4.00 per ELCU and 2.00 /
  // 1.00 = 2.00 per ILCU. The second is also the new Currency Conversion Rate, shown as 2.000. Job
  // Number has no row, only the NO RULE line in its place.
  const std::string expected =
      "\n Project Name  | Demo Plant "
      "\n Scenario Name | Base "
      "\n Date          | <date>\n "
      "\n\n Base Project Being Relocated to: \n Plant Location GERMANY - ZEL Code | 36"
      "\n Engineering Location FRANCE - ZEL Code | 37"
      "\n IPCEX_wrtoCB =   1.00 \n\t ELCEX_wrtoCB =   0.50\n\t PLCEX_wrtoCB =   2.00"
      "\n\t ConvRatePLCUperELCU =   4.00\n\t ConvRatePLCUperILCU =   2.00\n"
      "\n\n----------T Card information----------" +
      Row("ZEQ#", " ", "Before", "After Relocation") +
      Row(" 20 ", "Currency Description", "US DOLLARS", "EURO") +
      Row("  2 ", "Currency Conversion Rate", "1", "2.000") +
      Row(" 19 ", "Currency Name", "US Dollar", "Euro") +
      Row(" 18 ", "Currency Symbol", "USD", "EUR") + Row("  9 ", "Country Symbol", "US", "36") +
      Row(" 11 ", "Country Base", "US", "US") +
      Row(" 17 ", "Project Location", "HOUSTON", "FRANKFURT") +
      Row(" 13 ", "Prepared by", "Jonathan Q. Doe-Smith", "ZEL") + "\n NO RULE TO HANDLE JOB_NUM" +
      Row(" 12 ", "Units of Measure", "IP", "IP") + Row("    ", "Contingencies - %", "15 ", "");
  EXPECT_EQ(WithoutDate(Report()), expected);

  // The record holds more than the report shows: Job Number, Contract Option, Spec Format and
  // Version Number are stored without a row. An ordered_json compares its members in sequence, so
  // the order of the fields is checked too.
  EXPECT_EQ(Record(kTCardRecord), ordered_json::parse(R"({
    "Currency Description": "EURO", "Currency Conversion Rate": 2.0, "Currency Name": "Euro",
    "Currency Symbol": "EUR", "Country Symbol": "36", "Country Base": "US",
    "Project Location": "FRANKFURT", "Prepared by": "ZEL", "Job Number": "12",
    "Units of Measure": "IP", "Contract Option": 0.0, "Contingencies - %": "",
    "Spec Format": 2.0, "Version Number": 6.0})"));
  EXPECT_EQ(ReadFile(tmp_ / "CURRENCY.DAT"), "EUR\tEuro\n");
}

// With a null plant the currency fields keep the project's US values and the rate is 1.0, yet
// Country Symbol still changes, to 66, the code the report prints beside the plant location.
TEST_F(TCardTest, OnlyEngineeringRelocatedUsesTheProjectsOwnCountry) {
  Import();
  RunTCard(nullptr, "GERMANY");
  const ordered_json card = Record(kTCardRecord);
  EXPECT_EQ(card["Currency Symbol"], "USD");
  EXPECT_EQ(card["Country Symbol"], "66");
  EXPECT_EQ(card["Currency Description"], "US DOLLARS");
  EXPECT_EQ(card["Currency Conversion Rate"], 1.0);
  // The plant data of 66 holds no job number.
  EXPECT_EQ(card["Job Number"], "0101");
  EXPECT_NE(Report().find("\n Plant Location _Original_  Retain Unrelocated - ZEL Code | 66"),
            std::string::npos);
}

TEST_F(TCardTest, JobNumberRule) {
  // Numbers are cut toward zero (12.7 gives 12, -3.9 gives -3) and numeric text is accepted. A
  // missing key, text that is no number, and 1e12, which is beyond a 32-bit integer, all give
  // "0101".
  struct Case {
    ordered_json stored;
    const char* jobNumber;
  } cases[] = {{12.7, "12"},      {-3.9, "-3"},     {"42", "42"},
               {nullptr, "0101"}, {"next", "0101"}, {1e12, "0101"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.dump());
    // Each case starts afresh, and its edit has to fall between Restart and Import.
    Restart();
    auto& germany = relocdb_["objects"]["$$$___Country Data - 36"];
    germany.erase("TCard_Job Number-Version");
    // A null case leaves the key out altogether instead of storing a JSON null; the erase above
    // makes sure no earlier value remains.
    if (!c.stored.is_null()) germany["TCard_Job Number-Version"] = c.stored;
    Import();
    RunTCard("GERMANY", nullptr);
    EXPECT_EQ(Record(kTCardRecord)["Job Number"], c.jobNumber);
  }
}

TEST_F(TCardTest, OptionDefaultsOnlyWhereNoNumber) {
  auto& card = project_["records"]["2230"];
  // Text in a numeric option counts as no number, so "later" gives way to 2.0, while the 3.0 below
  // is a number and survives.
  card["Spec Format"] = "later";
  card["Version Number"] = 3.0;
  Import();
  RunTCard("GERMANY", nullptr);
  const ordered_json stored = Record(kTCardRecord);
  // This is 0.0 here but 1.0 in MissingFieldsAndKeysAreOneBlank, where the card lacks the field.
  EXPECT_EQ(stored["Contract Option"], 0.0);
  EXPECT_EQ(stored["Spec Format"], 2.0);
  EXPECT_EQ(stored["Version Number"], 3.0);
}

// Missing values are shown and stored as one blank.
TEST_F(TCardTest, MissingFieldsAndKeysAreOneBlank) {
  // Replaces the whole card, so every field but Currency Name is missing.
  project_["records"]["2230"] = {{"Currency Name", "US Dollar"}};
  Import();
  RunTCard("FRANCE", nullptr);
  const std::string report = Report();
  EXPECT_NE(report.find(Row(" 20 ", "Currency Description", " ", " ")), std::string::npos);
  EXPECT_NE(report.find(Row(" 19 ", "Currency Name", "US Dollar", " ")), std::string::npos);
  // The new Contingencies value is empty, not one blank, even when the old one is missing.
  EXPECT_NE(report.find(Row("    ", "Contingencies - %", " ", "")), std::string::npos);
  const ordered_json stored = Record(kTCardRecord);
  // The card had a name, but a missing new value still overwrites it with the blank.
  EXPECT_EQ(stored["Currency Name"], " ");
  EXPECT_EQ(stored["Project Location"], " ");
  EXPECT_EQ(stored["Currency Symbol"], "");  // FRANCE lists no currency symbol
  EXPECT_EQ(stored["Contract Option"], 1.0);
}

// Line feeds in new values, from the relocation data or the standard basis,
// are shown and stored as blanks.
TEST_F(TCardTest, LineFeedsInNewValuesBecomeBlanks) {
  auto& germany = relocdb_["objects"]["$$$___Country Data - 36"];
  // One line feed sits inside the value and the next one at its end; each becomes a blank and none
  // is trimmed, so "EUR\n" ends as "EUR " with four characters.
  germany["TCard_Project Location"] = "FRANK\nFURT";
  germany["TCard_Currency Symbol_US"] = "EUR\n";
  Import();
  RunTCard("GERMANY", nullptr);
  EXPECT_NE(Report().find(Row(" 17 ", "Project Location", "HOUSTON", "FRANK FURT")),
            std::string::npos);
  EXPECT_NE(Report().find(Row(" 18 ", "Currency Symbol", "USD", "EUR ")), std::string::npos);
  ordered_json card = Record(kTCardRecord);
  EXPECT_EQ(card["Project Location"], "FRANK FURT");
  EXPECT_EQ(card["Currency Symbol"], "EUR ");

  // The second half leaves the plant unrelocated, so that the new values come from record 2326
  // instead of the country data.
  Restart();
  project_["records"]["2326"]["Currency Symbol"] = "USD\n";
  project_["records"]["2326"]["Units of Measure"] = "IP\n";
  Import();
  RunTCard(nullptr, "GERMANY");
  EXPECT_NE(Report().find(Row(" 18 ", "Currency Symbol", "USD", "USD ")), std::string::npos);
  // Both columns show the blank, unlike Currency Symbol above, whose before column still has the
  // card's own "USD".
  EXPECT_NE(Report().find(Row(" 12 ", "Units of Measure", "IP ", "IP ")), std::string::npos);
  EXPECT_EQ(Record(kTCardRecord)["Currency Symbol"], "USD ");
  EXPECT_EQ(Record(kTCardRecord)["Units of Measure"], "IP");  // shown only
}

TEST_F(TCardTest, CardValueBeginningWithALineFeedIsMissing) {
  project_["records"]["2230"]["Currency Description"] = "\nUS DOLLARS";
  Import();
  RunTCard("GERMANY", nullptr);
  char before[128];
  // Builds only the left part of the row, up to the after column, so the new value does not matter
  // here. The text takes 73 characters, well within the buffer.
  std::snprintf(before, sizeof before, "\n 20 |%-40.40s | %21.21s | ", "Currency Description", " ");
  EXPECT_NE(Report().find(before), std::string::npos) << "the before column holds one blank\n"
                                                      << Report();
}

TEST_F(TCardTest, MissingCardWritesOnlyTheOpeningBlock) {
  project_["records"].erase("2230");
  Import();
  EXPECT_EQ(RunTCard("GERMANY", nullptr), 0);  // no currency to list
  const std::string report = WithoutDate(Report());
  // The column headings must be the very end of the report, which proves that no row follows them.
  const std::string tail =
      "\n\n----------T Card information----------" + Row("ZEQ#", " ", "Before", "After Relocation");
  // An assertion that stops the test: with a shorter report the subtraction below would wrap
  // around and substr would throw.
  ASSERT_GE(report.size(), tail.size());
  EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
  EXPECT_FALSE(ExportedProject()["records"].contains("2230"));
  EXPECT_TRUE(host_.Messages().empty());
}

TEST_F(TCardTest, CurrencyListedOnce) {
  Import();
  // The file has no final line feed, so the run must end the USD line before adding EUR. The
  // second run finds EUR listed and adds nothing, but still returns 1.
  WriteFile(tmp_ / "CURRENCY.DAT", "USD\tUS Dollar");
  EXPECT_EQ(RunTCard("GERMANY", nullptr), 1);
  EXPECT_EQ(RunTCard("GERMANY", nullptr), 1);
  EXPECT_EQ(ReadFile(tmp_ / "CURRENCY.DAT"), "USD\tUS Dollar\nEUR\tEuro\n");
}

}  // namespace
}  // namespace zel_test
