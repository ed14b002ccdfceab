// The siting study against a real project store and a real relocation
// database in a temporary folder: rows, indices, collected warnings, sorting,
// the three formats and the chart document.
#include "study/siting_study.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/czu_project.h"
#include "host/interchange.h"
#include "host/services.h"
#include "study/siting_chart.h"
#include "study/siting_formats.h"
#include "support/test_support.h"

namespace {

using nlohmann::ordered_json;
using zel_study::SitingRow;
using zel_study::SitingStudy;

// These texts are compared character for character with what the evaluation sends, so their
// spelling has to stay as it is.
constexpr const char* kConvRateBox =
    "Invalid money multiplier in relocation DB.  Value set to = 1.0.  Please check Money "
    "mulitplier and currency conversion rate after relocation";
constexpr const char* kManhourBox =
    "Invalid manhour multiplier in relocation DB.  Value set to = 1.0.  Please check manhour "
    "mulitplier after relocation";
constexpr const char* kProductivityMessage =
    "Invalid productivity in relocation DB.  Value set to = 1.0.  Please check productivity "
    "after relocation";

// HOME (66) is the project's present location. EUROLAND holds its amounts at a
// leveler of 2 and a wage list with unusable entries; GAUGE has no craft wages;
// BARE has no country data at all.
constexpr const char* kDatabase = R"json({"objects": {
  "###___Location Symbols": {"_ORIGINAL_  RETAIN UNRELOCATED": 0, "HOME": 66, "EUROLAND": 36,
                             "BARE": 99, "GAUGE": 44},
  "$$$___Country Data - 66": {
    "TCard_Currency Symbol_US": "USD", "TCard_GpCurrencyConversionRate_US": 1.0,
    "CurrencyLeveler_US": 1.0, "WCard(Productivity)_US": 100, "WCard(Productivity)": 100,
    "GELECCard_GpPowerSupplyFrequency": "60", "W2Card_CwCraftWageRate": ["20", "30"],
    "GCIVILCard_GpTypeBConcreteCost_IPval": 100, "GSTEELCard_GpRebarCost_IPval": 1.0},
  "$$$___Country Data - 36": {
    "TCard_Currency Symbol_US": "EUR", "TCard_GpCurrencyConversionRate_US": 0.8,
    "CurrencyLeveler_US": 2.0, "WCard(Productivity)_US": 80, "WCard(Productivity)": 120,
    "GELECCard_GpPowerSupplyFrequency": "50 Hz", "W2Card_CwCraftWageRate": ["40", "", "x", "60"],
    "GCIVILCard_GpTypeBConcreteCost_IPval": 160, "GSTEELCard_GpRebarCost_IPval": 2.4},
  "$$$___Country Data - 44": {
    "TCard_Currency Symbol_US": "CAD", "TCard_GpCurrencyConversionRate_US": 2.0,
    "WCard(Productivity)_US": 50, "WCard(Productivity)": 50,
    "GELECCard_GpPowerSupplyFrequency": "60",
    "GCIVILCard_GpTypeBConcreteCost_IPval": 300, "GSTEELCard_GpRebarCost_IPval": 2.0}
}})json";

// The country base is in lower case on purpose: the study has to report it as US and still find
// the data entries that end in _US.
constexpr const char* kProject = R"json({"project": "Study", "scenario": "Base", "records": {
  "2326": {"Country Base": "us", "Country Symbol": "66", "Units of Measure": "IP",
           "Currency Conversion Rate": 1.0},
  "2230": {"Currency Symbol": "USD"}}})json";

// The notes for a location without country data, in the order the study adds them. The whole list
// is compared, so the order counts.
const std::vector<std::string> kBareNotes = {
    "No currency conversion rate for country base US: indices not available",
    "No productivity for country base US: labour cost index not available",
    "No craft wage rates: labour cost index not available",
    "No type B concrete cost (IP): civil bulk-material index not available",
    "No rebar cost (IP): civil bulk-material index not available",
};

// Each test gets its own temporary folder with the database and a project imported from JSON, so
// the study runs on real stores. Install may be called again in a test to replace the project.
class SitingStudyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The study looks for the relocation database through the cache directory setting, so the
    // setting must point at the temporary folder before Run is called.
    zu::SetCacheDirOverride(tmp_.path().c_str());
    ASSERT_TRUE(zu::ImportObjectDatabase(tmp_ / "ZEL", kDatabase, "db").ok);
    Install(kProject);
  }
  void TearDown() override { zu::SetCacheDirOverride(""); }

  void Install(const std::string& project_json) {
    // The counter gives every installed project a new folder (project1, project2), so a second
    // Install does not import over the store of the first.
    dir_ = tmp_ / ("project" + std::to_string(++projects_));
    ASSERT_TRUE(zu::ImportProject(dir_, project_json, "project").ok);
    ASSERT_TRUE(zu::SetCurrentProject(dir_));
    project_ = CzuProject::FromDirectory(dir_);
    ASSERT_TRUE(project_.IsValid());
  }

  // With engr left empty, each plant location serves as its own engineering location; otherwise
  // engr is the code of one location used for all rows.
  SitingStudy Run(const std::string& engr = "") {
    std::vector<zel_study::SitingLocation> locations;
    EXPECT_EQ(zel_study::ListSitingLocations(locations), 1);
    SitingStudy study;
    std::string error;
    EXPECT_EQ(zel_study::RunSitingStudy(project_, locations, engr, study, error), 1) << error;
    return study;
  }

  // The result refers into study, so the study has to be a named object that outlives it; a
  // temporary passed here would leave the reference dangling.
  static const SitingRow& Row(const SitingStudy& study, const std::string& name) {
    for (const SitingRow& row : study.rows) {
      if (row.name == name) return row;
    }
    // The function returns a reference, so the ASSERT macros, which need a void function, cannot
    // be used. The exception makes the test fail with the missing name.
    throw std::runtime_error("no row " + name);
  }

  zel_test::TempDir tmp_;
  // It is constructed before SetUp runs and stays in place for the whole test, so it sees the
  // calls the study makes as well as those of the test.
  zel_test::RecordingHost host_;
  std::string dir_;
  // A placeholder until Install opens the imported project.
  CzuProject project_ = CzuProject::FromDirectory("");
  int projects_ = 0;
};

TEST_F(SitingStudyTest, OneRowPerListedLocationInDatabaseOrderWithoutTheRetainSentinel) {
  const SitingStudy study = Run();
  std::vector<std::string> names, codes;
  for (const SitingRow& row : study.rows) {
    names.push_back(row.name);
    codes.push_back(row.code);
  }
  // BARE (99) comes before GAUGE (44), as in the database, which shows that the rows are sorted
  // neither by code nor by name.
  EXPECT_EQ(names, (std::vector<std::string>{"HOME", "EUROLAND", "BARE", "GAUGE"}));
  EXPECT_EQ(codes, (std::vector<std::string>{"66", "36", "99", "44"}));
  EXPECT_EQ(study.present_code, "66");
  EXPECT_EQ(study.country_base, "US");
  EXPECT_EQ(study.units, "IP");
}

TEST_F(SitingStudyTest, RowsCarryTheLocationsDataMultipliersAndIndices) {
  const SitingStudy study = Run();
  struct Expected {
    const char* name;
    const char* currency;
    const char* frequency;
    const char* wires;
    bool present;
    // The multipliers relate a location to HOME. For EUROLAND, money is 0.8 / 1.0 = 0.8, man-hours
    // are 100 / 80 = 1.25 from the entries ending in _US, and productivity is 120 / 100 = 1.2 from
    // the entries without a suffix. Its two productivity entries differ, so mixing them up would
    // show.
    double money, manhours, productivity;
    // An empty value means the index is not available, which is distinct from an index of 0. GAUGE
    // has no currency leveler and counts with 1, so its concrete is 300 / 1 / 2 = 150.
    std::optional<double> labour, bulk;
  } cases[] = {
      // The present location: the evaluation's same-location answer, indices 100.
      {"HOME", "USD", "60", "AWG", true, 1.0, 1.0, 1.0, 100.0, 100.0},
      // Wage mean 50 of the two numbers, / leveler 2 / rate 0.8 = 31.25 an hour,
      // times 100/80 = 39.0625 against 25 at home. Concrete 160/2/0.8 = 100 (relative
      // 1.0), rebar 2.4/2/0.8 = 1.5 (relative 1.5): mean 1.25.
      {"EUROLAND", "EUR", "50", "mm2", false, 0.8, 1.25, 1.2, 156.25, 125.0},
      // No country data: the evaluation's fallbacks, no indices.
      {"BARE", "", "", "mm2", false, 1.0, 1.0, 0.01, std::nullopt, std::nullopt},
      // Concrete 300/2 = 150 (1.5), rebar 2/2 = 1 (1.0); no wages, no labour index.
      {"GAUGE", "CAD", "60", "AWG", false, 2.0, 2.0, 0.5, std::nullopt, 125.0},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.name);
    const SitingRow& row = Row(study, c.name);
    EXPECT_EQ(row.currency, c.currency);
    // Just the number of the frequency is kept, so "50 Hz" gives "50". Wire sizes go with it: AWG
    // at 60, mm2 at 50 and also for BARE, which has no frequency.
    EXPECT_EQ(row.frequency, c.frequency);
    EXPECT_EQ(row.wire_sizes, c.wires);
    EXPECT_EQ(row.present, c.present);
    // The values are dereferenced below, so an empty one has to end the test here.
    ASSERT_TRUE(row.money_multiplier && row.manhour_multiplier && row.productivity_multiplier);
    EXPECT_DOUBLE_EQ(*row.money_multiplier, c.money);
    EXPECT_DOUBLE_EQ(*row.manhour_multiplier, c.manhours);
    EXPECT_DOUBLE_EQ(*row.productivity_multiplier, c.productivity);
    // Both sides must agree on whether there is an index before either is dereferenced.
    ASSERT_EQ(row.labour_index.has_value(), c.labour.has_value());
    if (c.labour) {
      EXPECT_DOUBLE_EQ(*row.labour_index, *c.labour);
    }
    ASSERT_EQ(row.bulk_index.has_value(), c.bulk.has_value());
    if (c.bulk) {
      EXPECT_DOUBLE_EQ(*row.bulk_index, *c.bulk);
    }
  }
}

TEST_F(SitingStudyTest, EvaluationWarningsGoIntoTheirRowNotOnScreenAndStayInTheHostLog) {
  const SitingStudy study = Run();
  // The row holds the messages of the evaluation first, in the order they were sent, and then the
  // notes of the study itself.
  std::vector<std::string> bare = {kConvRateBox, kManhourBox, kProductivityMessage};
  bare.insert(bare.end(), kBareNotes.begin(), kBareNotes.end());
  EXPECT_EQ(Row(study, "BARE").warnings, bare);
  // GAUGE also lacks a currency leveler, but that gives no warning.
  EXPECT_EQ(Row(study, "GAUGE").warnings,
            (std::vector<std::string>{"No craft wage rates: labour cost index not available"}));
  // The same-location message is what the present mark says: no warning.
  EXPECT_TRUE(Row(study, "HOME").warnings.empty());
  EXPECT_TRUE(Row(study, "EUROLAND").warnings.empty());

  // The recorder that was in place saw every call, and is in place again.
  int boxes = 0;
  for (const std::string& line : host_.lines()) {
    if (nlohmann::json::parse(line)["call"] == "MessageBoxA") ++boxes;
  }
  // Both boxes come from BARE, for the money and the man-hour multiplier. Its productivity message
  // is sent by another call and so is not counted.
  EXPECT_EQ(boxes, 2);
  // Clearing drops the calls of the study, so the next check sees just the message sent after it.
  // It would fail if the study had left its own collector in place.
  host_.Clear();
  m_printf("after");
  EXPECT_EQ(host_.Messages(), std::vector<std::string>{"after"});
}

TEST_F(SitingStudyTest, MissingPresentLocationDataLeavesEveryIndexOutWithANote) {
  // The present location is now BARE (99), which has no country data. An index needs a value on
  // both sides, so even locations with complete data get none.
  Install(R"json({"project": "Away", "scenario": "Base", "records": {
    "2326": {"Country Base": "US", "Country Symbol": "99", "Units of Measure": "IP"}}})json");
  const SitingStudy study = Run();
  for (const SitingRow& row : study.rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(row.labour_index);
    EXPECT_FALSE(row.bulk_index);
    // The present mark depends on the code alone and is set although the location has no data.
    EXPECT_EQ(row.present, row.name == "BARE");
  }
  // HOME's data is complete: its notes are those of the present location.
  EXPECT_EQ(Row(study, "HOME").warnings,
            (std::vector<std::string>{
                kProductivityMessage,  // the evaluation finds no present productivity
                "No present location currency conversion rate for country base US: indices not "
                "available",
                "No present location productivity for country base US: labour cost index not "
                "available",
                "No present location craft wage rates: labour cost index not available",
                "No present location type B concrete cost (IP): civil bulk-material index not "
                "available",
                "No present location rebar cost (IP): civil bulk-material index not available"}));
}

TEST_F(SitingStudyTest, EngineeringLocationGivesThePlantPerEngineeringRate) {
  const SitingStudy each = Run();
  // Plant and engineering location are the same in every row of this study, so the rate is 1.
  EXPECT_DOUBLE_EQ(*Row(each, "GAUGE").engr_exchange_rate, 1.0);
  EXPECT_EQ(each.engr_code, "");

  const SitingStudy fixed = Run("36");
  EXPECT_EQ(fixed.engr_code, "36");
  // The rate is that of the plant over that of the engineering location: 2.0 / 0.8 = 2.5 for
  // GAUGE.
  EXPECT_DOUBLE_EQ(*Row(fixed, "GAUGE").engr_exchange_rate, 2.0 / 0.8);
  EXPECT_DOUBLE_EQ(*Row(fixed, "EUROLAND").engr_exchange_rate, 1.0);
  // HOME is the present location and keeps 1.0, not the 1.0 / 0.8 = 1.25 that the division would
  // give.
  EXPECT_DOUBLE_EQ(*Row(fixed, "HOME").engr_exchange_rate, 1.0);  // same location
}

// The project is exported as text before and after the study, so a change to any exported value
// shows up. The engineering location is given so that its part of the evaluation runs too.
TEST_F(SitingStudyTest, StudyChangesNothingInTheProject) {
  std::string before, after;
  ASSERT_TRUE(zu::ExportProject(dir_, before).ok);
  Run("36");
  ASSERT_TRUE(zu::ExportProject(dir_, after).ok);
  EXPECT_EQ(before, after);
}

TEST_F(SitingStudyTest, ProjectWithoutCountryBaseIsRefused) {
  Install(R"json({"project": "NoBase", "scenario": "Base", "records": {
    "2326": {"Country Symbol": "66"}}})json");
  std::vector<zel_study::SitingLocation> locations;
  ASSERT_EQ(zel_study::ListSitingLocations(locations), 1);
  SitingStudy study;
  // The marker shows that a refused study leaves the caller's object as it was: the reason goes
  // into error and the return value is 0.
  study.project = "untouched";
  std::string error;
  EXPECT_EQ(zel_study::RunSitingStudy(project_, locations, "", study, error), 0);
  EXPECT_EQ(error, "the project's standard basis has no \"Country Base\"");
  EXPECT_EQ(study.project, "untouched");
}

// Several columns have ties that the name decides: EUROLAND and GAUGE share a bulk index of 125,
// and BARE and HOME a money multiplier of 1. The last case is in capitals because column names are
// matched without regard to case.
TEST_F(SitingStudyTest, SortsByEveryColumnAscendingMissingLastTiesByName) {
  const SitingStudy study = Run();
  struct Case {
    const char* column;
    std::vector<std::string> order;
  } cases[] = {
      {"name", {"BARE", "EUROLAND", "GAUGE", "HOME"}},
      {"code", {"EUROLAND", "GAUGE", "HOME", "BARE"}},
      {"currency", {"GAUGE", "EUROLAND", "HOME", "BARE"}},
      {"frequency", {"EUROLAND", "GAUGE", "HOME", "BARE"}},
      {"wire", {"GAUGE", "HOME", "BARE", "EUROLAND"}},
      {"money", {"EUROLAND", "BARE", "HOME", "GAUGE"}},
      {"manhours", {"BARE", "HOME", "EUROLAND", "GAUGE"}},
      {"productivity", {"BARE", "GAUGE", "HOME", "EUROLAND"}},
      {"labour", {"HOME", "EUROLAND", "BARE", "GAUGE"}},
      {"BULK", {"HOME", "EUROLAND", "GAUGE", "BARE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    zel_study::SortColumn column{};
    ASSERT_TRUE(zel_study::ParseSortColumn(c.column, column));
    // Every case sorts a fresh copy in database order; otherwise the result of one case could help
    // the next to pass.
    std::vector<SitingRow> rows = study.rows;
    zel_study::SortRows(rows, column);
    std::vector<std::string> names;
    for (const SitingRow& row : rows) names.push_back(row.name);
    EXPECT_EQ(names, c.order);
  }
  zel_study::SortColumn column{};
  EXPECT_FALSE(zel_study::ParseSortColumn("wages", column));
}

// A study made by hand, so each format is checked on known cells.
SitingStudy HandMadeStudy() {
  // The first row has every value set. The second lacks some, and its name and warnings hold
  // commas and quotes, so one study covers missing values and escaping in all formats.
  SitingStudy study;
  study.project = "P";
  study.scenario = "S";
  study.present_code = "66";
  study.country_base = "US";
  study.units = "IP";
  SitingRow home;
  home.name = "HOME";
  home.code = "66";
  home.currency = "USD";
  home.frequency = "60";
  home.wire_sizes = "AWG";
  home.present = true;
  home.money_multiplier = home.manhour_multiplier = home.productivity_multiplier = 1.0;
  home.engr_exchange_rate = 1.0;
  home.labour_index = home.bulk_index = 100.0;
  home.project.factor = 1.0;
  // One part that carries the whole weight, so its factor of 1.0 is also the factor of the
  // project.
  home.project.parts = {{"equipment", 250.0, 1.0, 1.0}};
  SitingRow far;
  far.name = "FAR, \"EAST\"";
  far.code = "7";
  far.wire_sizes = "mm2";
  far.money_multiplier = 2.5;
  far.manhour_multiplier = 1.25;
  far.engr_exchange_rate = 0.5;
  // Six decimals tell the formats apart: the table rounds to 87.65, while CSV and JSON keep
  // 87.654321.
  far.bulk_index = 87.654321;
  far.warnings = {"first, with a comma", "second"};
  study.rows = {home, far};
  return study;
}

// The sort name is just printed in the heading. HOME stays before FAR although the name order
// would be the reverse, so callers have to sort the rows with SortRows first. A row without
// warnings ends after its last value, with no trailing blanks.
TEST(SitingFormatsTest, TableMarksThePresentLocationAndShowsMissingValuesAsNa) {
  EXPECT_EQ(zel_study::FormatStudy(HandMadeStudy(), zel_study::StudyFormat::kTable, "name"),
            "Siting study of P (S): country base US, present location 66, engineering location "
            "each plant location, sorted by name\n"
            "  Location     Code  Currency  Hz  Wires     Money  Man-hours  Productivity  "
            "Engr rate  Labour idx  Bulk idx   Project  Warnings\n"
            "* HOME           66  USD       60  AWG    1.000000   1.000000      1.000000   "
            "1.000000      100.00    100.00  1.000000\n"
            "  FAR, \"EAST\"     7                mm2    2.500000   1.250000           n/a   "
            "0.500000         n/a     87.65       n/a  first, with a comma; second\n"
            "* present location; indices: present location = 100\n");
}

// The name is quoted for its comma and its quotes, which are doubled. Warnings share one cell,
// joined by "; ", and the project factor comes after them as the last column.
TEST(SitingFormatsTest, CsvQuotesFieldsThatNeedItAndLeavesMissingValuesEmpty) {
  EXPECT_EQ(zel_study::FormatStudy(HandMadeStudy(), zel_study::StudyFormat::kCsv, "name"),
            "present,name,code,currency,frequency,wire_sizes,money_multiplier,"
            "manhour_multiplier,productivity_multiplier,engr_exchange_rate,labour_index,"
            "bulk_index,warnings,project_factor\n"
            "1,HOME,66,USD,60,AWG,1.000000,1.000000,1.000000,1.000000,100.000000,100.000000,,"
            "1.000000\n"
            "0,\"FAR, \"\"EAST\"\"\",7,,,mm2,2.500000,1.250000,,0.500000,,87.654321,"
            "\"first, with a comma; second\",\n");
}

// A text cell that starts with =, @ or - gets an apostrophe in front, so a spreadsheet shows it as
// text instead of reading a formula. The money multiplier also starts with a minus sign but is a
// number, so it stays -1.500000.
TEST(SitingFormatsTest, CsvEscapesCellsASpreadsheetWouldRunAndKeepsNumbers) {
  SitingStudy study = HandMadeStudy();
  study.rows.resize(1);
  study.rows[0].name = "=cmd|' /C calc'!A0";
  study.rows[0].currency = "@x";
  study.rows[0].money_multiplier = -1.5;
  study.rows[0].warnings = {"-no labour index"};
  EXPECT_EQ(zel_study::FormatStudy(study, zel_study::StudyFormat::kCsv, "name"),
            "present,name,code,currency,frequency,wire_sizes,money_multiplier,"
            "manhour_multiplier,productivity_multiplier,engr_exchange_rate,labour_index,"
            "bulk_index,warnings,project_factor\n"
            "1,'=cmd|' /C calc'!A0,66,'@x,60,AWG,-1.500000,1.000000,1.000000,1.000000,"
            "100.000000,100.000000,'-no labour index,1.000000\n");
}

TEST(SitingFormatsTest, JsonHoldsNumbersNullsAndTheWarningList) {
  SitingStudy study = HandMadeStudy();
  study.engr_code = "41";
  // The ordered parser keeps the keys as written, so the dump compared below also fixes their
  // order.
  const auto document = nlohmann::ordered_json::parse(
      zel_study::FormatStudy(study, zel_study::StudyFormat::kJson, "bulk"));
  EXPECT_EQ(document["sort"], "bulk");
  EXPECT_EQ(document["engineering_code"], "41");
  EXPECT_EQ(document["present_code"], "66");
  ASSERT_EQ(document["locations"].size(), 2u);
  const auto& far = document["locations"][1];
  EXPECT_EQ(far.dump(),
            R"({"name":"FAR, \"EAST\"","code":"7","present":false,"currency":"","frequency":"",)"
            R"("wire_sizes":"mm2","money_multiplier":2.5,"manhour_multiplier":1.25,)"
            R"("productivity_multiplier":null,"engr_exchange_rate":0.5,"labour_index":null,)"
            R"("bulk_index":87.654321,"warnings":["first, with a comma","second"],)"
            R"("project_factor":null,"project_parts":[]})");
  EXPECT_EQ(document["locations"][0]["present"], true);
  EXPECT_EQ(document["locations"][0]["project_parts"].dump(),
            R"([{"part":"equipment","present_cost":250.0,"weight":1.0,"factor":1.0}])");
  EXPECT_TRUE(document["project_note"].is_null());
}

TEST(SitingFormatsTest, FormatNamesAreExact) {
  zel_study::StudyFormat format{};
  EXPECT_TRUE(zel_study::ParseStudyFormat("csv", format));
  EXPECT_EQ(format, zel_study::StudyFormat::kCsv);
  EXPECT_FALSE(zel_study::ParseStudyFormat("xml", format));
}

// The search goes on one character after each match, so overlapping matches would be counted too.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

TEST(SitingChartTest, BandPerLocationBarPerIndexPresentHighlightedTextsEscaped) {
  SitingStudy study = HandMadeStudy();
  // The name joins characters that are special in XML with a lone Latin-1 byte, which has to come
  // out as the UTF-8 pair C3 89. The hex escape ends before the T, since T is no hex digit.
  study.rows[1].name = "A & B <C> \xC9TAT";  // 8-bit name, Latin-1 E acute
  const std::string svg = zel_study::RenderSitingChart(study, "labour");
  // The pattern leaves out the closing quote, so it matches the plain band as well as the one
  // whose class is "location present".
  EXPECT_EQ(Count(svg, "<g class=\"location"), 2u);
  EXPECT_EQ(Count(svg, "<g class=\"location present\" data-code=\"66\">"), 1u);
  EXPECT_EQ(Count(svg, "class=\"highlight\""), 1u);
  EXPECT_EQ(Count(svg, "<rect class=\"bar labour\""), 1u);  // FAR has no labour index
  EXPECT_EQ(Count(svg, "<rect class=\"bar bulk\""), 2u);
  // A missing index gets a text in place of its bar: the labour index of the second location, the
  // one value missing here.
  EXPECT_EQ(Count(svg, "<text class=\"na\""), 1u);
  EXPECT_NE(svg.find(">A &amp; B &lt;C&gt; \xC3\x89TAT</text>"), std::string::npos);
  // The original byte must not remain beside its converted form, as the chart would then not be
  // valid UTF-8.
  EXPECT_EQ(svg.find("\xC9T"), std::string::npos);
  EXPECT_NE(svg.find(">Index (present location = 100)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Location</text>"), std::string::npos);
}

TEST(SitingChartTest, WritingToAMissingFolderFails) {
  zel_test::TempDir tmp;
  // The missing folders are not created; the call returns 0. The second call, into an existing
  // folder, returns 1 and writes exactly the text that RenderSitingChart gives.
  EXPECT_EQ(zel_study::WriteSitingChart(HandMadeStudy(), "name", tmp / "no/such/chart.svg"), 0);
  EXPECT_EQ(zel_study::WriteSitingChart(HandMadeStudy(), "name", tmp / "chart.svg"), 1);
  EXPECT_EQ(zel_test::ReadFile(tmp / "chart.svg"),
            zel_study::RenderSitingChart(HandMadeStudy(), "name"));
}

}  // namespace
