// Relocation database lookups against a relocation database and projects in a
// temporary cache directory.
#include "relocdb/relocdb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/czu_project.h"
#include "host/interchange.h"
#include "host/services.h"
#include "host/system_constants.h"
#include "host/text_buffer.h"
#include "support/test_support.h"

namespace {

using zel_test::RecordingHost;
using zel_test::TempDir;
using Messages = std::vector<std::string>;

// Each entry serves a lookup case: 66 is a plain whole code, 36.9 has a fraction, ATLANTIS holds
// text and FAR OUT a number no integer can hold. The record for 36 has a currency name but no
// symbol, so a currency lookup can succeed halfway.
constexpr const char* kRelocationDatabase = R"({"objects": {
  "###___Location Symbols": {"UNITED STATES": 66, "GERMANY": 36.9, "JAPAN": 11,
                             "ATLANTIS": "not a code", "FAR OUT": 1e300},
  "$$$___Country Data - 66": {"TCard_Currency Name": "US Dollar", "TCard_Currency Symbol": "USD"},
  "$$$___Country Data - 36": {"TCard_Currency Name": "Euro"}
}})";

// Gives each test its own database, found through the process-wide cache directory override.
// TearDown runs before cache_ is destroyed, so the override stops naming the directory before it
// goes.
class RelocDbTest : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp makes the framework skip the test body, so no test runs against a
  // half-built database.
  void SetUp() override {
    zu::SetCacheDirOverride(cache_.path().c_str());
    const auto imported = zu::ImportObjectDatabase(cache_ / "ZEL", kRelocationDatabase, "fixture");
    ASSERT_TRUE(imported.ok) << imported.error;
  }
  void TearDown() override { zu::SetCacheDirOverride(""); }

  // The code as the exported lookup hands it out; "(none)" for no text at all.
  static std::string CodeOf(const char* name) {
    // The lookup hands over a new[] array that the caller must free; the unique_ptr does that.
    // Null and empty text are different answers: null when there is no database, empty when the
    // name has no usable code.
    std::unique_ptr<char[]> code{ZEL_RelocDB_GetCountrySymbol(name)};
    return code ? std::string(code.get()) : std::string("(none)");
  }

  TempDir cache_;
  RecordingHost host_;
};

TEST_F(RelocDbTest, PathIsCacheDirectoryAndZel) {
  char path[kTextSize];
  EXPECT_EQ(ZEL_RelocDB_GetPath(path), 1);
  // Joined with the system's separator, as the tool's messages name it.
  EXPECT_EQ(std::string(path),
            cache_.path() + static_cast<char>(std::filesystem::path::preferred_separator) + "ZEL");
}

// The code becomes the tail of an object name, so "ab" must come out as "AB" to match the stored
// spelling; digits pass unchanged.
TEST_F(RelocDbTest, CountryDataNameUpperCasesTheCode) {
  CzuString name;
  EXPECT_EQ(ZEL_RelocDB_GetCountryDataName("66", name), 1);
  EXPECT_STREQ(name.Text(), "$$$___Country Data - 66");
  ZEL_RelocDB_GetCountryDataName("ab", name);
  EXPECT_STREQ(name.Text(), "$$$___Country Data - AB");
}

// 36.9 is cut to 36, not rounded to 37. The result matters beyond the text, because the country
// data record is found by it: "$$$___Country Data - 36".
TEST_F(RelocDbTest, CodeLookupIgnoresCaseAndCutsTheFraction) {
  EXPECT_EQ(CodeOf("UNITED STATES"), "66");
  EXPECT_EQ(CodeOf("united states"), "66");
  EXPECT_EQ(CodeOf("Germany"), "36");
  EXPECT_EQ(host_.Messages(), Messages{});
}

// Three different failures end alike: a name not in the list, an entry that is text, and a number
// out of integer range. The messages show the upper-cased name, not the caller's spelling.
TEST_F(RelocDbTest, UnknownOrUnusableEntryGivesEmptyCodeWithMessage) {
  EXPECT_EQ(CodeOf("nowhere"), "");
  EXPECT_EQ(CodeOf("atlantis"), "");
  EXPECT_EQ(CodeOf("far out"), "");
  EXPECT_EQ(host_.Messages(),
            (Messages{"Unable to determine the country code for NOWHERE in relocation DB\n",
                      "Unable to determine the country code for ATLANTIS in relocation DB\n",
                      "Unable to determine the country code for FAR OUT in relocation DB\n"}));
}

// A null name yields empty text rather than null, the same result as an unknown name; only the
// message tells the two apart.
TEST_F(RelocDbTest, AbsentNameIsInvalidInput) {
  EXPECT_EQ(CodeOf(nullptr), "");
  EXPECT_EQ(
      host_.Messages(),
      Messages{"Invalid Input - SOTamo ERROR in ZEL_DetZelValues_RelocDB_GetCountrySymbol\n"});
}

TEST_F(RelocDbTest, MissingDatabaseGivesNoCodeAndNoList) {
  TempDir empty;
  zu::SetCacheDirOverride(empty.path().c_str());
  EXPECT_EQ(CodeOf("GERMANY"), "(none)");
  // The list and buffers start with known contents, so the checks after each failed call prove
  // that the outputs were not touched.
  CStrList locations({"kept"});
  EXPECT_EQ(ZEL_Get_DisplayListPlantLocation(locations), 0);
  EXPECT_EQ(locations, CStrList({"kept"}));
  char name[kTextSize] = "before", symbol[kTextSize] = "before";
  EXPECT_EQ(ZEL_GetCurrencyInfo_2(nullptr, "GERMANY", name, symbol), 0);
  EXPECT_STREQ(name, "before");
  EXPECT_STREQ(symbol, "before");
  // Messages are compared in call order. The last repeats the first because the currency lookup
  // reports the same missing database under the country symbol lookup's name.
  EXPECT_EQ(
      host_.Messages(),
      (Messages{"zuZEL.IsValid() - SOTamo ERROR in ZEL_DetZelValues_RelocDB_GetCountrySymbol\n",
                "CODE ERROR - ERROR in ZEL_DetermineZelValues_RelocDB\n",
                "zuZEL.IsValid() - SOTamo ERROR in ZEL_DetZelValues_RelocDB_GetCountrySymbol\n"}));
  // A lookup must not create the database it could not find.
  EXPECT_FALSE(std::filesystem::exists(empty / "ZEL"));
}

// The order is that of the imported JSON, not alphabetical: UNITED STATES stays ahead of GERMANY.
// Entries without a usable code are listed too.
TEST_F(RelocDbTest, LocationListInStoreOrder) {
  CStrList locations;
  EXPECT_EQ(ZEL_Get_DisplayListPlantLocation(locations), 1);
  EXPECT_EQ(locations, CStrList({"UNITED STATES", "GERMANY", "JAPAN", "ATLANTIS", "FAR OUT"}));
}

// The list read at once gives each name the code the lookup by name gives,
// including a name that is only found in upper case.
TEST_F(RelocDbTest, LocationCodesAtOnceAgreeWithLookupsByName) {
  TempDir other;
  zu::SetCacheDirOverride(other.path().c_str());
  const auto imported = zu::ImportObjectDatabase(other / "ZEL", R"({"objects": {
    "###___Location Symbols": {"Brazil": 50, "BRAZIL": 51, "GERMANY": 36.9, "ATLANTIS": "x",
                               "FAR OUT": 1e300, "chile": 52}}})",
                                                 "fixture");
  ASSERT_TRUE(imported.ok) << imported.error;
  std::vector<std::pair<std::string, std::string>> codes;
  ASSERT_EQ(ZEL_RelocDB_GetLocationCodes(codes), 1);
  // An upper-case entry decides the code: "Brazil" holds 50 but gets 51 from "BRAZIL", while
  // "chile" holds 52 but gets nothing because there is no "CHILE".
  const std::vector<std::pair<std::string, std::string>> expected{
      {"Brazil", "51"}, {"BRAZIL", "51"}, {"GERMANY", "36"},
      {"ATLANTIS", ""}, {"FAR OUT", ""},  {"chile", ""}};
  EXPECT_EQ(codes, expected);
  // Asks for each name again singly, so the bulk reader and the single lookup cannot drift apart
  // unnoticed.
  for (const auto& [name, code] : codes) EXPECT_EQ(CodeOf(name.c_str()), code) << name;
}

TEST_F(RelocDbTest, LocationCodesOfAMissingDatabaseLeaveTheListAlone) {
  TempDir empty;
  zu::SetCacheDirOverride(empty.path().c_str());
  std::vector<std::pair<std::string, std::string>> codes{{"kept", "1"}};
  EXPECT_EQ(ZEL_RelocDB_GetLocationCodes(codes), 0);
  EXPECT_EQ(codes, (std::vector<std::pair<std::string, std::string>>{{"kept", "1"}}));
  EXPECT_FALSE(std::filesystem::exists(empty / "ZEL"));
}

TEST_F(RelocDbTest, CurrencyInfoFillsWhatWasFound) {
  char name[kTextSize] = "", symbol[kTextSize] = "";
  EXPECT_EQ(ZEL_GetCurrencyInfo_2(nullptr, "united states", name, symbol), 1);
  EXPECT_STREQ(name, "US Dollar");
  EXPECT_STREQ(symbol, "USD");

  char euroName[kTextSize] = "", euroSymbol[kTextSize] = "untouched";
  // A result of 0 does not mean nothing was written. The record for 36 supplies the name, which is
  // stored, but no symbol, so that buffer keeps its text and the call reports failure.
  EXPECT_EQ(ZEL_GetCurrencyInfo_2(nullptr, "GERMANY", euroName, euroSymbol), 0);
  EXPECT_STREQ(euroName, "Euro");
  EXPECT_STREQ(euroSymbol, "untouched");
}

TEST_F(RelocDbTest, CurrencyInfoNeedsACurrentProject) {
  TempDir projectDir;
  char name[kTextSize] = "", symbol[kTextSize] = "";
  // No current project: nothing is looked up.
  if (zu::CurrentProjectDir().empty()) {
    EXPECT_EQ(ZEL_GetCurrencyInfo("UNITED STATES", name, symbol), 0);
    EXPECT_STREQ(name, "");
  }
  const auto imported =
      zu::ImportProject(projectDir.path(), R"({"project": "Demo", "scenario": "Base"})", "fixture");
  ASSERT_TRUE(imported.ok) << imported.error;
  ASSERT_TRUE(zu::SetCurrentProject(projectDir.path()));
  EXPECT_EQ(ZEL_GetCurrencyInfo("UNITED STATES", name, symbol), 1);
  EXPECT_STREQ(name, "US Dollar");
  EXPECT_STREQ(symbol, "USD");
}

// The standard-basis store of a project made the current one.
class StandardBasisTest : public ::testing::Test {
 protected:
  // The argument is the JSON of record 2326 alone; the two closing braces end "records" and the
  // project. EXPECT is used because ASSERT needs a function returning void.
  CzuProject Import(const std::string& records) {
    const std::string text =
        R"({"project": "Demo", "scenario": "Base", "records": {"2326": )" + records + "}}";
    const auto imported = zu::ImportProject(dir_.path(), text, "fixture");
    EXPECT_TRUE(imported.ok) << imported.error;
    EXPECT_TRUE(zu::SetCurrentProject(dir_.path()));
    return CzuProject::FromDirectory(dir_.path());
  }

  TempDir dir_;
  RecordingHost host_;
  // Both buffers start as a single space, so a test can tell an untouched output from one that was
  // written.
  char symbol_[kTextSize] = " ";
  char base_[kTextSize] = " ";
};

TEST_F(StandardBasisTest, ReadsBaseAndSymbol) {
  CzuProject project = Import(R"({"Country Base": "US", "Country Symbol": "66"})");
  EXPECT_EQ(ZEL_DetCountryAndBaseCodes_fromSTD(kStandardBasisStore, &project, symbol_, base_), 1);
  EXPECT_STREQ(base_, "US");
  EXPECT_STREQ(symbol_, "66");
  EXPECT_EQ(host_.Messages(), Messages{});
}

// The \n sits in a raw string, so it is a JSON escape that becomes a real line feed on import. A
// symbol starting with one counts as missing, and the base is copied in its place.
TEST_F(StandardBasisTest, MissingOrLineFeedSymbolFallsBackToBase) {
  for (const char* record :
       {R"({"Country Base": "EU"})", R"({"Country Base": "EU", "Country Symbol": "\n36"})"}) {
    CzuProject project = Import(record);
    // Without this reset, the "EU" left by the first record would let the second pass even if
    // nothing were written.
    CopyText(symbol_, " ");
    EXPECT_EQ(ZEL_DetCountryAndBaseCodes_fromSTD(kStandardBasisStore, &project, symbol_, base_), 1)
        << record;
    EXPECT_STREQ(base_, "EU");
    EXPECT_STREQ(symbol_, "EU") << record;
  }
}

// The base is required: a usable symbol of "66" is not stored either when the base is absent or
// starts with a line feed.
TEST_F(StandardBasisTest, MissingBaseLeavesOutputsAlone) {
  for (const char* record :
       {R"({"Country Symbol": "66"})", R"({"Country Base": "\nUS", "Country Symbol": "66"})"}) {
    CzuProject project = Import(record);
    // Drops what the previous round recorded, so the check below sees one message per record.
    host_.Clear();
    EXPECT_EQ(ZEL_DetCountryAndBaseCodes_fromSTD(kStandardBasisStore, &project, symbol_, base_), 0)
        << record;
    EXPECT_STREQ(base_, " ");
    EXPECT_STREQ(symbol_, " ");
    EXPECT_EQ(host_.Messages(), Messages{"ERROR in ZEL_DetCountryAndBaseCodes_fromSTD SOTamo -"});
  }
}

// A project without record 2326 and a null project pointer take the same way out: 0, the fatal
// message and untouched outputs.
TEST_F(StandardBasisTest, MissingRecordIsFatalMessage) {
  const auto imported = zu::ImportProject(dir_.path(), R"({"project": "Demo"})", "fixture");
  ASSERT_TRUE(imported.ok) << imported.error;
  ASSERT_TRUE(zu::SetCurrentProject(dir_.path()));
  CzuProject project = CzuProject::FromDirectory(dir_.path());
  EXPECT_EQ(ZEL_DetCountryAndBaseCodes_fromSTD(kStandardBasisStore, &project, symbol_, base_), 0);
  EXPECT_EQ(ZEL_DetCountryAndBaseCodes_fromSTD(kStandardBasisStore, nullptr, symbol_, base_), 0);
  EXPECT_STREQ(base_, " ");
  const std::string fatal =
      "FATAL ERROR: Tcards Validity failed in ZEL_DetCountryAndBaseCodes_fromSTD: SOTamo";
  EXPECT_EQ(host_.Messages(), (Messages{fatal, fatal}));
}

// With equal bases, 1 means the same symbol, 2 a move from the base's own symbol to a country
// code, 3 the reverse and 4 a move between two codes. Type 11 is a change of base where the new
// symbol equals the new base, ignoring case.
TEST(RelocationTypeTest, TableOfCases) {
  struct Case {
    const char *presentSymbol, *presentBase, *newSymbol, *newBase;
    int type;
  } cases[] = {
      {"66", "US", "66", "US", 1},  {"66", "us", "66", "US", 1}, {"US", "US", "66", "US", 2},
      {"66", "US", "US", "US", 3},  {"66", "US", "36", "US", 4}, {"66", "US", "EU", "EU", 11},
      {"66", "US", "eu", "EU", 11},
  };
  RecordingHost host;
  for (const Case& c : cases) {
    EXPECT_EQ(GetRelocationType(c.presentSymbol, c.presentBase, c.newSymbol, c.newBase), c.type)
        << c.presentSymbol << " " << c.presentBase << " " << c.newSymbol << " " << c.newBase;
  }
  EXPECT_EQ(host.Messages(), Messages{});
  // The bases differ and symbol "36" is not the base "EU", so no type fits: the result is 0 with a
  // message.
  EXPECT_EQ(GetRelocationType("66", "US", "36", "EU"), 0);
  EXPECT_EQ(host.Messages(),
            Messages{"ERROR - Country Bases different. NOT HANDLED GetRelocationType - SOTamo "
                     "Please report"});
}

double StdVoltage(const char* from, double voltage, const char* to, const char* units,
                  std::vector<std::string> user = {}) {
  // Starts at a value no case expects, so a call that leaves the result unset fails the
  // comparison.
  double result = -1;
  EXPECT_EQ(ZEL_GetStdVoltage(from, voltage, to, result, units, CStrList(std::move(user))), 1);
  return result;
}

// Voltages are matched in kV and scaled back: 11000 V is 11 kV, becomes 13.8 and returns as 13800.
// A user voltage stands for the standard one at its position, so "12" in the second place also
// gives 13.8. A difference of 0.0005 still matches 11, while 0.002 does not, and an unmatched
// voltage is returned as given.
TEST(StdVoltageTest, StandardUserAndFallThroughCases) {
  struct Case {
    const char* from;
    double voltage;
    const char* to;
    const char* units;
    std::vector<std::string> user;
    double expected;
  } cases[] = {
      {"50", 11, "60", "KV", {}, 13.8},
      {"50", 0.23, "60", "KV", {}, 0.24},  // first of the two equal positions
      {"60", 4.16, "50", "KV", {}, 3.3},
      {"60", 0.24, "50", "KV", {}, 0.23},
      {"50", 0.5, "60", "KV", {}, 0.5},  // no standard, no user voltage
      {"50", 11000, "60", "V", {}, 13800},
      {"60", 480, "50", "V", {}, 415},
      {"50", 0.033, "60", "MV", {}, 0.0345},
      {"50", 500, "60", "V", {}, 500},        // falls through, back in volts
      {"50", 11.0005, "60", "KV", {}, 13.8},  // within the tolerance
      {"50", 11.002, "60", "KV", {}, 11.002},
      {"50", 12, "60", "KV", {"", "12", "", "", "", ""}, 13.8},
      {"50", 12000, "60", "V", {"", "12", "", "", "", ""}, 13800},
      {"60", 6.9, "50", "KV", {"", "", "6.9", "", "", ""}, 3.3},
      {"50", 0, "60", "KV", {"", "abc", "", "", "", ""}, 0},       // a non-number matches nothing
      {"50", 12, "60", "KV", {"", "", "", "", "", "", "12"}, 12},  // only six positions count
  };
  for (const Case& c : cases) {
    // Compared with a small tolerance because scaling to kV and back can leave a rounding error.
    EXPECT_NEAR(StdVoltage(c.from, c.voltage, c.to, c.units, c.user), c.expected, 1e-9)
        << c.from << " " << c.voltage << " " << c.units;
  }
}

TEST(StdVoltageTest, SameFrequencyKeepsVoltageWithoutConversion) {
  // Unknown units would otherwise stay in kV; the voltage comes back exactly.
  EXPECT_EQ(StdVoltage("50", 11000, "50", "V"), 11000);
  // With equal frequencies the units text has no effect, so even an unknown unit gives the voltage
  // back.
  EXPECT_EQ(StdVoltage("60", 7.5, "60", "NOT-A-UNIT"), 7.5);
}

}  // namespace
