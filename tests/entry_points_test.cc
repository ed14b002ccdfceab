// The relocation entry points: classification of the request, the closing
// status, the result, and a relocation end to end through the library
// adjustment.
#include "exports/entry_points.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/store_file.h"
#include "host/system_constants.h"
#include "support/environment.h"
#include "support/relocation_fixture.h"

namespace zel_test {
namespace {

const std::vector<std::string> kClosingStatus = {
    R"({"call":"status_init","title":"Relocation: Completed"})",
    R"({"call":"status_write","percent":100,"line":2,"text":null})",
    R"({"call":"status_write","percent":100,"line":3,"text":""})",
    R"({"call":"status_write","percent":100,"line":4,"text":""})",
};

// The last count lines.
std::vector<std::string> Tail(const std::vector<std::string>& lines, std::size_t count) {
  return lines.size() < count ? lines : std::vector<std::string>(lines.end() - count, lines.end());
}

using EntryPointsTest = RelocationFixture;

TEST_F(EntryPointsTest, BothLocationsRetainedOnlyTellsTheUser) {
  // The three spellings differ only in case and must be taken alike.
  for (const char* sentinel : {"_Original_  Retain Unrelocated", "_ORIGINAL_  RETAIN UNRELOCATED",
                               "_original_  retain unrelocated"}) {
    SCOPED_TRACE(sentinel);
    Import();
    WriteFile(ReportPath(), "an earlier report");
    // Cleared after Import and on each pass, so the exact comparison below holds only what this
    // call logs.
    host_.Clear();
    QUANDEX request = Request(sentinel, sentinel);
    EXPECT_EQ(ZEL_RelocateProject(&Project(), &request), 1);
    std::vector<std::string> expected = {
        R"({"call":"m_printf","text":"Selection made to retain original Plant and Engineering Location.\n Relocation not executed."})"};
    expected.insert(expected.end(), kClosingStatus.begin(), kClosingStatus.end());
    EXPECT_EQ(host_.lines(), expected);
    // This path neither empties the earlier report nor appends to it, and the T card record keeps
    // its currency.
    EXPECT_EQ(Report(), "an earlier report");
    EXPECT_EQ(Record(kTCardRecord)["Currency Symbol"], "USD");
  }
}

TEST_F(EntryPointsTest, RelocatesEndToEndAndAdjustsTheLibraries) {
  project_["itemsets"]["1805"] = ordered_json::parse(
      R"([{"name": "Stream 1", "fields": {"Description": "Ethylene", "Unit Cost": 0.5}}])");
  project_["records"]["2405"] = ordered_json::parse(R"({"Laboratory Charges": 100.0})");
  Import();
  QUANDEX request = Request("GERMANY", "FRANCE");
  EXPECT_EQ(ZEL_RelocateProject(&Project(), &request), 1);
  EXPECT_STREQ(request.szProjCountrySymbol, "US");

  const ordered_json stored = ExportedProject();
  EXPECT_EQ(stored["records"]["2230"]["Currency Symbol"], "EUR");
  EXPECT_EQ(stored["records"]["2230"]["Country Symbol"], "36");
  // Both library values double here, 0.5 to 1.0 and 100 to 200, so the adjustment has reached an
  // item set and a plain record alike.
  EXPECT_EQ(stored["itemsets"]["1805"][0]["fields"]["Unit Cost"], 1.0);
  EXPECT_EQ(stored["records"]["2405"]["Laboratory Charges"], 200.0);

  const std::string report = WithoutDate(Report());
  const std::string opening =
      "\n Project Name  | Demo Plant \n Scenario Name | Base \n Date          | <date>\n "
      "\n\n Base Project Being Relocated to: \n Plant Location GERMANY - ZEL Code | 36"
      "\n Engineering Location FRANCE - ZEL Code | 37";
  EXPECT_EQ(report.substr(0, opening.size()), opening);
  EXPECT_NE(report.find("\n\n----------T Card information----------"), std::string::npos);
  // The library sections follow everything the relocation object wrote.
  const std::string libraryTail =
      "\n\n--------Investment Analysis Specification--------"
      "\n    |                                         |     Unit Costs Before |      After "
      "Relocation"
      "\n     |Laboratory Charges                       |               100.000 |               "
      "200.000";
  // substr takes an unsigned position: were the report shorter than the tail, the subtraction
  // would wrap round and substr would throw.
  ASSERT_GE(report.size(), libraryTail.size());
  EXPECT_EQ(report.substr(report.size() - libraryTail.size()), libraryTail);
  const auto raw = report.find("\n\n--------Raw Material Specification--------");
  // npos is the largest size_t, so a missing section would pass the order check below unless it is
  // ruled out first.
  ASSERT_NE(raw, std::string::npos);
  EXPECT_GT(raw, report.find("\n\n----------T Card information----------"));

  EXPECT_EQ(Tail(StatusLines(), kClosingStatus.size()), kClosingStatus);
}

TEST_F(EntryPointsTest, OnlyPlantRetainedRelocatesTheEngineeringLocation) {
  Import();
  QUANDEX request = Request("_ORIGINAL_  RETAIN UNRELOCATED", "GERMANY");
  EXPECT_EQ(ZEL_RelocateProject(&Project(), &request), 1);
  // The plant stays at "66"; GERMANY's 36 shows only in the report's engineering line.
  EXPECT_EQ(Record(kTCardRecord)["Country Symbol"], "66");
  EXPECT_NE(Report().find("\n Engineering Location GERMANY - ZEL Code | 36"), std::string::npos);
}

// The result tells only whether the project's country base was read.
TEST_F(EntryPointsTest, ResultFollowsTheCountryBase) {
  project_ = ordered_json::parse(R"({"project": "Bare", "scenario": "Base",
    "records": {"2326": {"Country Base": "US"}}})");
  Import();
  QUANDEX request = Request("GERMANY", nullptr);
  EXPECT_EQ(ZEL_RelocateProject(&Project(), &request), 1);
  EXPECT_STREQ(request.szProjCountrySymbol, "US");  // the base stands in for a missing symbol

  // The new record has no Country Base, so the result turns to 0. The request still holds "US"
  // from the first call, and the blank expected below shows that the call overwrites it.
  project_["records"]["2326"] = {{"Units of Measure", "IP"}};
  Import();
  host_.Clear();
  EXPECT_EQ(ZEL_RelocateProject(&Project(), &request), 0);
  EXPECT_STREQ(request.szProjCountrySymbol, " ");
  EXPECT_EQ(host_.Messages().front(), "ERROR in ZEL_DetCountryAndBaseCodes_fromSTD SOTamo -");
  EXPECT_NE(Report().find("T Card information"), std::string::npos);  // relocation still ran
}

TEST_F(EntryPointsTest, StandardBasisStoreMissingReturnsSilently) {
  Import();
  const std::string store = zel_test::Joined(ProjectDir(), "STD");
  zu::StoreFile::Forget(store);
  std::filesystem::remove(store);
  host_.Clear();
  QUANDEX request = Request("GERMANY", nullptr);
  EXPECT_EQ(ZEL_RelocateProject(&Project(), &request), 0);
  EXPECT_TRUE(host_.lines().empty());
  EXPECT_FALSE(std::filesystem::exists(ReportPath()));

  EXPECT_EQ(ZEL_RelocateProject(nullptr, &request), 0);
  EXPECT_EQ(ZEL_RelocateProject(&Project(), nullptr), 0);
  EXPECT_EQ(ZEL_RelocateProject_TypeAll(nullptr, "US", "US", "US", &request), 0);
}

// A request whose names fill their fields without a terminator is read no
// further than each field.
TEST_F(EntryPointsTest, UnterminatedLocationNames) {
  Import();
  // The braces zero the remaining fields, so only the two names lack a terminator.
  QUANDEX request{};
  std::memset(request.szPlantLocation, 'X', sizeof request.szPlantLocation);
  std::memset(request.szEngrLocation, 'Y', sizeof request.szEngrLocation);
  request.bRetainSchedule = 1;
  EXPECT_EQ(ZEL_RelocateProject(&Project(), &request), 1);
  // Only the first 400 characters are looked for, which leaves open where exactly the name is cut.
  const std::string plant(511, 'X');
  EXPECT_NE(Report().find("\n Plant Location " + plant.substr(0, 400)), std::string::npos);
}

}  // namespace
}  // namespace zel_test
