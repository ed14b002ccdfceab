// RelocScaleCostsHrs_ProjCards and its card scalers against a real project
// store in a temporary folder; the report "ZelReport.txt" lands there too.
#include "scaling/project_scaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/czu_project.h"
#include "host/interchange.h"
#include "host/system_constants.h"
#include "scaling/scaling_tables.h"
#include "support/test_support.h"
#include "tools/doc_section.h"

namespace {

using nlohmann::ordered_json;

// Capacity 2 raised to the tables' exponents (2^b).
constexpr double k2p03 = 1.2311444133455782;
// The constants carry the scalers' rounding of ln 10 (2.302585093), so they lie a hair above the
// exact powers: 2^0.3 is 1.23114441334492, k2p03 is 1.23114441334558. The 1e-9 checks depend on
// that. For the royalty, 2000 * std::pow(2.0, 0.3694) would already be about 1.7e-9 off.
constexpr double k2p3694 = 1.2918154679550145;
constexpr double k2p1561 = 1.1142708835150608;
constexpr double k2p088 = 1.0628956743587208;

// The format must take no more than the four strings passed here. Output longer than kTextSize - 1
// characters is cut without a sign.
std::string Format(const char* format, const char* a, const char* b, const char* c, const char* d) {
  char line[kTextSize];
  std::snprintf(line, sizeof line, format, a, b, c, d);
  return line;
}

// The card column heading and a numeric row, in the report's own shapes.
std::string Columns() {
  // Every report line begins with its line feed instead of ending in one, so blocks can be joined
  // with + and the report does not end in a line feed.
  return Format("\n%4.4s | %-40.40s | %21.21s | %21.21s", " ", " ", "Before", "After Relocation");
}
// The name is padded or cut to 40 characters and the values are rounded to three decimals.
// Differences below 0.0005 or so therefore do not show here; the stored values are compared
// separately for those.
std::string Row(const std::string& name, double before, double after) {
  char line[kTextSize];
  // Unlike the column heading, a row has no blank between the first bar and the name, so its later
  // bars stand one character further left than the heading's.
  std::snprintf(line, sizeof line, "\n%4.4s |%-40.40s | %21.3f | %21.3f", " ", name.c_str(), before,
                after);
  return line;
}
// The format must hold exactly one %s. The name goes in as given: where the scaler works with a
// cut name, the caller has to pass the cut one.
std::string Entry(const char* format, const std::string& name) {
  char line[kTextSize];
  std::snprintf(line, sizeof line, format, name.c_str());
  return line;
}

// Builds the block that opens each run's report, from the multipliers as the caller passed them,
// before invalid ones are replaced. The multipliers have no earlier value, so their "Before"
// column is a blank string. Capacity is shown in percent: 2.0 gives 200.000 and -1.0 gives
// -100.000.
std::string DriverBlock(double money, double manhours, double capacity) {
  std::string block =
      "\n\n================================================================"
      "\n\n--------Updating Manhours and Costs(Project Level Info)--------"
      "\nUsing Money & Manhour Multipliers, and Scaling Factor(if applicable)\n";
  // Columns() does not fit here: this block's last heading is "After", the cards' is "After
  // Relocation".
  block += Format("\n%4.4s | %-40.40s | %21.21s | %21.21s", " ", " ", "Before", "After");
  char line[kTextSize];
  const char* kRow = "\n%4.4s | %-40.40s | %21.21s | %21.3f";
  std::snprintf(line, sizeof line, kRow, "6", "Money Multiplier", " ", money);
  block += line;
  std::snprintf(line, sizeof line, kRow, "7", "Manhour Multiplier", " ", manhours);
  block += line;
  std::snprintf(line, sizeof line, kRow, " ", "Capacity Scale Up, Percent", " ", capacity * 100);
  block += line;
  return block;
}

// The part of the report after heading up to the next card heading.
std::string Section(const std::string& report, const std::string& heading) {
  const std::size_t at = report.find(heading);
  // A marker text instead of an empty string makes a missing heading differ from a section that is
  // merely empty, and names the heading in the failure output.
  if (at == std::string::npos) return "<no section " + heading + ">";
  const std::size_t from = at + heading.size();
  // Card headings start with two line feeds and a dash. Entry lines start with two line feeds and
  // a blank, so they stay inside the section. The last section runs to the end of the report.
  const std::size_t to = report.find("\n\n-", from);
  return report.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// Runs the scaler on a real store. Install() puts a project in place, Scale() runs on it, and the
// result is then read from three sides: Report() for the text file, Exported() for what the store
// holds, and host_ for the messages and status calls. Scale() needs an Install() first, and a test
// may repeat the pair.
class ProjectScalingTest : public ::testing::Test {
 protected:
  // Each call uses a new numbered folder, so a second project in the same test does not meet the
  // first one's store. The report is removed and the host log cleared because both would otherwise
  // still hold the previous run: the scaler appends to a report it finds. Tests that prepare their
  // own report must do so after this call. It returns void because the ASSERT macros need that.
  void Install(const ordered_json& project) {
    dir_ = tmp_ / ("project" + std::to_string(++projects_));
    ASSERT_TRUE(zu::ImportProject(dir_, project.dump(), "project").ok);
    ASSERT_TRUE(zu::SetCurrentProject(dir_));
    project_ = CzuProject::FromDirectory(dir_);
    ASSERT_TRUE(project_.IsValid());
    // The result is ignored on purpose: before the first run there is no report to remove.
    std::remove((tmp_ / "ZelReport.txt").c_str());
    host_.Clear();
  }

  // The multipliers come first here and the two options last, the reverse of the scaler's own
  // order, so that most tests can leave the options at 0. The result is 1 for a finished run, also
  // when there was nothing to scale, and 0 when there is no project.
  int Scale(double money, double manhours, double capacity, int civil = 0, int engineering = 0) {
    return RelocScaleCostsHrs_ProjCards(&project_, civil, engineering, money, manhours, capacity);
  }

  std::string Report() const { return zel_test::ReadFile(tmp_ / "ZelReport.txt"); }

  // Exports the project anew on each call, so the checks see what was stored and not what a scaler
  // holds in memory. A function that returns a value cannot use ASSERT, hence the EXPECT on the
  // export.
  ordered_json Exported() const {
    std::string text;
    EXPECT_TRUE(zu::ExportProject(dir_, text).ok);
    return ordered_json::parse(text);
  }
  // The fields of the first entry named name of item set code.
  ordered_json Item(const ordered_json& exported, const char* code, const std::string& name) {
    // The item set must be present in the export: exported is const, and nlohmann's const
    // operator[] may not be given a missing key.
    for (const auto& entry : exported["itemsets"][code]) {
      if (entry["name"] == name) return entry["fields"];
    }
    // The missing entry is recorded as a failure, and the caller gets a null value, which matches
    // none of the expected numbers.
    ADD_FAILURE() << "no entry " << name << " in " << code;
    return {};
  }

  // The host log without the messages: the status calls in order.
  std::vector<std::string> StatusCalls() const {
    std::vector<std::string> calls;
    for (const std::string& line : host_.lines()) {
      // Host calls are logged as JSON lines. The shared start of the call names catches
      // status_init, status_write, status_write_simple and status_close alike.
      if (line.find("\"call\":\"status_") != std::string::npos) calls.push_back(line);
    }
    return calls;
  }
  // "Ready" is written after the status window closes, and only by a run that went through the
  // cards. A run with nothing to do, or one that failed, ends with status_close, so this tells the
  // cases apart where the result does not.
  bool SaidReady() const {
    for (const std::string& line : StatusCalls()) {
      if (line == R"j({"call":"status_write_simple","text":"Ready"})j") return true;
    }
    return false;
  }

  // The order of these members matters: cwd_ is built from tmp_'s path, and since members are
  // destroyed in reverse, cwd_ is gone before tmp_ is.
  zel_test::TempDir tmp_;
  zel_test::ScopedCurrentDir cwd_{tmp_.path()};
  zel_test::RecordingHost host_;
  std::string dir_;
  CzuProject project_ = CzuProject::FromDirectory("");
  int projects_ = 0;
};

// One field for each way a T Card cost can behave. With money 2 and capacity 2, the overhead takes
// exponent 0.1561 (100 to 222.854), the fee takes money only (50 to 100), the royalty takes
// exponent 0.3694 (1000 to 2583.631), and the text under "Taxes & Permits - Cost" is no number and
// stays.
ordered_json TCardProject() {
  return ordered_json::parse(R"j({"project": "Scale", "scenario": "Base", "records": {
    "2326": {"Country Base": "US",
             "Construction Overhead - Cost": 100,
             "Engineering Fee - Cost": 50,
             "Royalty, Licensing, and Misc. Special Charges - Item 1 Cost": 1000,
             "Taxes & Permits - Cost": "not a number"}}})j");
}

TEST_F(ProjectScalingTest, NothingToDoWritesOnlyTheDriverRows) {
  Install(TCardProject());
  // The man-hour multiplier of 1.3 does not count as work: only money and capacity decide whether
  // the cards are walked. The run still reports success.
  ASSERT_EQ(Scale(1.0, 1.3, 1.0), 1);
  EXPECT_EQ(Report(), DriverBlock(1.0, 1.3, 1.0));
  // The same four opening calls as a full run, then straight to 100 percent and the close.
  EXPECT_EQ(
      StatusCalls(),
      (std::vector<std::string>{
          R"j({"call":"status_init","title":"Relocation/Scaling: "})j",
          R"j({"call":"status_write","percent":5,"line":2,"text":null})j",
          R"j({"call":"status_write","percent":5,"line":3,"text":"Updating Project Level Info"})j",
          R"j({"call":"status_write","percent":5,"line":4,"text":""})j",
          R"j({"call":"status_write","percent":100,"line":2,"text":"Relocation/Scaling: Completed"})j",
          R"j({"call":"status_close"})j",
      }));
  EXPECT_TRUE(host_.Messages().empty());
  EXPECT_EQ(Exported()["records"]["2326"]["Construction Overhead - Cost"], 100);
}

TEST_F(ProjectScalingTest, NothingToDoTestTruncatesAtOneThousandth) {
  // Each value behaves as if multiplied by 1000 and stripped of its fraction before it is compared
  // with 1000. That is lopsided: 1.0009 gives 1000 and does nothing, while 0.9999 gives 999 and
  // runs. The two values are judged separately: 1.0009 twice does not run, although the product is
  // about 1.0018.
  struct Case {
    double money, capacity;
    bool runs;
  } cases[] = {
      {1.0005, 1.0, false}, {1.0, 1.0009, false}, {1.0009, 1.0009, false}, {0.9999, 1.0, true},
      {1.0, 0.9999, true},  {1.002, 1.0, true},   {1.0, 2.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.money << " x " << c.capacity);
    Install(TCardProject());
    ASSERT_EQ(Scale(c.money, 1.0, c.capacity), 1);
    EXPECT_EQ(SaidReady(), c.runs);
    const double fee = Exported()["records"]["2326"]["Engineering Fee - Cost"];
    // The fee has no capacity exponent, so the expected value holds money alone. In the rows where
    // only capacity differs from 1 it stays 50 even though the run took place, which is why
    // "Ready" and the card heading are checked too.
    EXPECT_DOUBLE_EQ(fee, c.runs ? 50 * c.money : 50);
    EXPECT_EQ(Report().find("T Card information") != std::string::npos, c.runs);
  }
}

TEST_F(ProjectScalingTest, InvalidInputsAreReportedAsPassedThenSetToOne) {
  Install(TCardProject());
  ASSERT_EQ(Scale(-2.0, 0.0, -1.0), 1);
  // Only money and man-hours are announced. The capacity of -1.0 is replaced by 1.0 without a
  // message.
  EXPECT_EQ(host_.Messages(),
            (std::vector<std::string>{
                "Warning: Invalid input for Money Multiplier = -2.000000.  Value set to 1.0",
                "Warning: Invalid input for Manhour Multiplier = 0.000000.  Value set to 1.0"}));
  // All three became 1.0: nothing to do, only the rows as passed.
  EXPECT_EQ(Report(), DriverBlock(-2.0, 0.0, -1.0));
  EXPECT_FALSE(SaidReady());

  // A money multiplier of 0 with a real capacity scale-up scales by capacity alone.
  Install(TCardProject());
  ASSERT_EQ(Scale(0.0, 1.0, 2.0), 1);
  // 100 becomes about 111.427. The wide tolerance leaves room for std::pow, which differs slightly
  // from the scalers' own power formula.
  EXPECT_NEAR(Exported()["records"]["2326"]["Construction Overhead - Cost"].get<double>(),
              100 * std::pow(2.0, 0.1561), 1e-6);
}

TEST_F(ProjectScalingTest, FullRunStatusSequence) {
  Install(TCardProject());
  ASSERT_EQ(Scale(2.0, 1.0, 1.0), 1);
  // The cards open a second status_init after the driver's own calls. The steps do not depend on
  // what the project holds: it has only a T Card, yet every card is named. Percentages may repeat
  // (30 appears three times) and jump (30 to 60), so the list is compared whole and in order.
  const std::vector<std::string> expected = {
      R"j({"call":"status_init","title":"Relocation/Scaling: "})j",
      R"j({"call":"status_write","percent":5,"line":2,"text":null})j",
      R"j({"call":"status_write","percent":5,"line":3,"text":"Updating Project Level Info"})j",
      R"j({"call":"status_write","percent":5,"line":4,"text":""})j",
      R"j({"call":"status_init","title":"Relocation/Scaling: "})j",
      R"j({"call":"status_write","percent":10,"line":2,"text":null})j",
      R"j({"call":"status_write","percent":10,"line":3,"text":"Updating Project Level Info -"})j",
      R"j({"call":"status_write","percent":10,"line":4,"text":"General/T"})j",
      R"j({"call":"status_write","percent":20,"line":4,"text":"Civil"})j",
      R"j({"call":"status_write","percent":30,"line":4,"text":"Steel"})j",
      R"j({"call":"status_write","percent":30,"line":4,"text":"Instrumentation"})j",
      R"j({"call":"status_write","percent":30,"line":4,"text":"Contractor"})j",
      R"j({"call":"status_write","percent":60,"line":4,"text":"General Wage Rates (W1)"})j",
      R"j({"call":"status_write","percent":65,"line":4,"text":"Engineering - Phase (EN P)"})j",
      R"j({"call":"status_write","percent":70,"line":4,"text":"Engineering - Discipline (EN D)"})j",
      R"j({"call":"status_write","percent":80,"line":4,"text":"Equipment Rental (ER)"})j",
      R"j({"call":"status_write","percent":90,"line":4,"text":"Process Control"})j",
      R"j({"call":"status_write","percent":95,"line":4,"text":"Power Distribution"})j",
      R"j({"call":"status_write","percent":100,"line":2,"text":"Relocation/Scaling: Completed"})j",
      R"j({"call":"status_close"})j",
      R"j({"call":"status_write_simple","text":"Ready"})j",
  };
  EXPECT_EQ(StatusCalls(), expected);
}

TEST_F(ProjectScalingTest, SingleRecordCardRowsAndStoredValues) {
  Install(TCardProject());
  ASSERT_EQ(Scale(2.0, 1.0, 2.0), 1);
  const std::string report = Report();
  // rfind with position 0 asks whether the report begins with the driver block. This stops the
  // test if the report is missing or empty, so the later checks have text to work on.
  ASSERT_EQ(report.rfind(DriverBlock(2.0, 1.0, 2.0), 0), 0u);
  // Fields in table order; the unreadable "Taxes & Permits - Cost" and the
  // absent fields give no row; the royalty label is cut to 40 characters.
  EXPECT_EQ(Section(report, "\n\n----------T Card information----------"),
            Columns() + Row("Construction Overhead - Cost", 100, 200 * std::pow(2.0, 0.1561)) +
                "\n     |Engineering Fee - Cost                   |                50.000 |"
                "               100.000"
                "\n     |Royalty, Licensing, and Misc. Special Ch |              1000.000 |"
                "              2583.631");
  const ordered_json t = Exported()["records"]["2326"];
  EXPECT_NEAR(t["Construction Overhead - Cost"].get<double>(), 200 * k2p1561, 1e-9);
  // nlohmann compares integers and floating-point numbers by value, so 100 matches a stored 100.0
  // as well. The same holds for the other whole-number comparisons against exported values.
  EXPECT_EQ(t["Engineering Fee - Cost"], 100);
  EXPECT_NEAR(t["Royalty, Licensing, and Misc. Special Charges - Item 1 Cost"].get<double>(),
              2000 * k2p3694, 1e-9);
  EXPECT_EQ(t["Taxes & Permits - Cost"], "not a number");
  // Scaling must not create fields: one the record lacks is still absent afterwards.
  EXPECT_FALSE(t.contains("Domestic - Cost"));

  // Cards the project lacks get their heading and column heading only.
  EXPECT_EQ(Section(report, "\n\n----------STEEL Card information----------"), Columns());
  EXPECT_EQ(Section(report, "\n\n----------CD Card information----------"), Columns());
  EXPECT_EQ(Section(report, "\n\n----------PD UNIT information----------"), Columns());
  // Each line brings its own line feed at the front, so whatever is appended next starts on a new
  // line without the report ending in one.
  EXPECT_NE(report.back(), '\n');
}

TEST_F(ProjectScalingTest, CivilOptionZeroAddsTypeBConcreteAndRebarFirst) {
  ordered_json project = ordered_json::parse(R"j({"project": "Civil", "records": {
    "2214": {"GpTypeAConcreteCost": 10, "GpTypeBConcreteCost": 20, "GpRebarCost": 30,
             "GpBackfillMaterialCost": 5}}})j");
  const std::string heading = "\n\n----------CIVIL Card information----------";

  Install(project);
  ASSERT_EQ(Scale(3.0, 1.0, 2.0, /*civil=*/0), 1);
  // The rows follow the scaler's field order, not the project's, which lists type A first. Civil
  // costs take the money factor 3 only: capacity 2 leaves no trace, so 20 becomes 60.
  EXPECT_EQ(Section(Report(), heading),
            Columns() + Row("GpTypeBConcreteCost", 20, 60) + Row("GpRebarCost", 30, 90) +
                Row("GpBackfillMaterialCost", 5, 15) + Row("GpTypeAConcreteCost", 10, 30));
  ordered_json civil = Exported()["records"]["2214"];
  EXPECT_EQ(civil["GpTypeBConcreteCost"], 60);
  EXPECT_EQ(civil["GpRebarCost"], 90);

  Install(project);
  ASSERT_EQ(Scale(3.0, 1.0, 2.0, /*civil=*/1), 1);
  // Option 1 drops the two leading fields altogether: they get no row and keep their stored
  // values, while the other fields are scaled as before.
  EXPECT_EQ(Section(Report(), heading),
            Columns() + Row("GpBackfillMaterialCost", 5, 15) + Row("GpTypeAConcreteCost", 10, 30));
  civil = Exported()["records"]["2214"];
  EXPECT_EQ(civil["GpTypeBConcreteCost"], 20);
  EXPECT_EQ(civil["GpRebarCost"], 30);
  EXPECT_EQ(civil["GpTypeAConcreteCost"], 30);
}

TEST_F(ProjectScalingTest, InstrumentDistancesFollowCapacityAndKeepTheirUnits) {
  Install(ordered_json::parse(R"j({"project": "Instr", "records": {
    "2215": {"GpDistanceComponentJunctionBox": {"value": 40, "units": "M"},
             "GpDistanceThermocoupleTransmitter": 10},
    "2254": {"GpSteelCode": "AISC"}}})j"));
  // Money 5 is there to show that it has no effect on distances. They grow with 2^0.3 alone: 40
  // becomes about 49.246 and 10 about 12.311.
  ASSERT_EQ(Scale(5.0, 1.0, 2.0), 1);
  const std::string report = Report();
  EXPECT_EQ(Section(report, "\n\n----------INSTR Card information----------"),
            Columns() + Row("GpDistanceComponentJunctionBox", 40, 40 * k2p03) +
                Row("GpDistanceThermocoupleTransmitter", 10, 10 * k2p03));
  // Steel: nothing to scale, the record stays as it was.
  EXPECT_EQ(Section(report, "\n\n----------STEEL Card information----------"), Columns());
  const ordered_json exported = Exported();
  // A value with units is held as an object, one without as a plain number. The scaler has to
  // change the number inside the object and leave the units beside it.
  const ordered_json box = exported["records"]["2215"]["GpDistanceComponentJunctionBox"];
  EXPECT_EQ(box["units"], "M");
  EXPECT_NEAR(box["value"].get<double>(), 40 * k2p03, 1e-9);
  EXPECT_EQ(exported["records"]["2254"]["GpSteelCode"], "AISC");
}

// An entry whose name does not fit the 512-byte name buffer cannot be
// instantiated under its cut name: the item check fails for it.
const std::string kLongName(600, 'X');

TEST_F(ProjectScalingTest, ItemSetWithEntryLineForValidItemsOnly) {
  ordered_json project = {{"project", "CD"}};
  // The entry that cannot be opened stands between two good ones, so the run must step over it and
  // still reach "Sub". Of Prime's fields only catering takes the capacity exponent (100 to
  // 258.363); the other two just double.
  project["itemsets"]["2302"] =
      ordered_json::array({{{"name", "Prime"},
                            {"fields",
                             {{"CsCateringAccommodationsCost", 100},
                              {"CsFreightCharges", 7},
                              {"CsVendorRepresentativesCost", 9}}}},
                           {{"name", kLongName}, {"fields", {{"CsFreightCharges", 1}}}},
                           {{"name", "Sub"}, {"fields", {{"CsTaxes", 4}}}}});
  Install(project);
  ASSERT_EQ(Scale(2.0, 1.0, 2.0), 1);
  const char* kEntry = "\n\n ******* For Contractor: %s *******";
  // For this card the validity check comes before the entry line, so the overlong entry leaves
  // nothing in the report, only a message to the host.
  EXPECT_EQ(Section(Report(), "\n\n----------CD Card information----------"),
            Columns() + Entry(kEntry, "Prime") +
                Row("CsCateringAccommodationsCost", 100, 200 * k2p3694) +
                Row("CsFreightCharges", 7, 14) + Row("CsVendorRepresentativesCost", 9, 18) +
                Entry(kEntry, "Sub") + Row("CsTaxes", 4, 8));
  // The message carries the cut name: 511 characters plus the terminator fill the 512-byte buffer.
  EXPECT_EQ(host_.Messages(), std::vector<std::string>{"pzuCDItem->IsValid() failed for " +
                                                       kLongName.substr(0, 511)});
  const ordered_json exported = Exported();
  EXPECT_EQ(Item(exported, "2302", "Sub")["CsTaxes"], 8);
  // The entry is looked up under its full 600 characters: its name and its value must both have
  // come through the run unchanged.
  EXPECT_EQ(Item(exported, "2302", kLongName)["CsFreightCharges"], 1);
}

TEST_F(ProjectScalingTest, ItemSetWithEntryLineFirstForEveryEntry) {
  ordered_json project = {{"project", "ER"}};
  project["itemsets"]["2315"] =
      ordered_json::array({{{"name", kLongName}, {"fields", {{"ErMonthlyRentalRate", 1}}}},
                           {{"name", "Crane"}, {"fields", {{"ErMonthlyRentalRate", 1500}}}},
                           {{"name", "Empty"}, {"fields", ordered_json::object()}}});
  Install(project);
  ASSERT_EQ(Scale(2.0, 1.0, 2.0), 1);
  const char* kEntry = "\n\n ******* For ER: %s *******";
  // Here the entry line is written before the validity check, the other way round from the
  // contractor card. The overlong entry therefore appears under its cut name without rows, and
  // "Empty" also gets a line though it has nothing to scale.
  EXPECT_EQ(Section(Report(), "\n\n----------ER Card information----------"),
            Columns() + Entry(kEntry, kLongName.substr(0, 511)) + Entry(kEntry, "Crane") +
                Row("ErMonthlyRentalRate", 1500, 3000) + Entry(kEntry, "Empty"));
  EXPECT_EQ(host_.Messages(), std::vector<std::string>{"pzuERItem->IsValid() failed for " +
                                                       kLongName.substr(0, 511)});
  EXPECT_EQ(Item(Exported(), "2315", "Crane")["ErMonthlyRentalRate"], 3000);
}

TEST_F(ProjectScalingTest, EmptyItemSetGetsHeadingsAndStaysAnEmptySet) {
  // An empty list is a set that exists without entries, which is not the same as a set that is
  // absent. The run must neither drop it nor put an entry into it.
  Install(ordered_json::parse(R"j({"project": "W1", "itemsets": {"2307": []}})j"));
  ASSERT_EQ(Scale(2.0, 1.0, 1.0), 1);
  EXPECT_EQ(Section(Report(), "\n\n----------W1 Card information----------"), Columns());
  const ordered_json exported = Exported();
  ASSERT_TRUE(exported["itemsets"].contains("2307"));
  EXPECT_TRUE(exported["itemsets"]["2307"].empty());
}

TEST_F(ProjectScalingTest, WageRatesTakeTheMoneyMultiplierOnly) {
  ordered_json project = {{"project", "W1"}};
  project["itemsets"]["2307"] = ordered_json::array(
      {{{"name", "Item 1"}, {"fields", {{"CwForemanWageRate", 30}, {"CwWageRateAllCrafts", 20}}}}});
  Install(project);
  // All three multipliers differ from 1, so a stray factor would show: 30 becomes 45 from money
  // 1.5 alone, and would be 90 if man-hours were applied too.
  ASSERT_EQ(Scale(1.5, 2.0, 2.0), 1);
  EXPECT_EQ(Section(Report(), "\n\n----------W1 Card information----------"),
            Columns() + "\n\n ******* For Workforce: Item 1 *******" +
                Row("CwForemanWageRate", 30, 45) + Row("CwWageRateAllCrafts", 20, 30));
}

// Covers what the two engineering cards treat differently. The entry "Detail" has no phase text,
// so its phase line has to show a blank. The entry "Civil" holds the first field pair under plain
// names and the second under "[2] ", with no third.
ordered_json EngineeringProject() {
  ordered_json project = {{"project", "Engr"}};
  project["itemsets"]["2312"] =
      ordered_json::array({{{"name", "Basic"},
                            {"fields",
                             {{"EnEngineeringPhase", "Basic Engineering"},
                              {"EnEngineeringCost", 1000},
                              {"EnEngineeringHours", 200},
                              {"EnExpensesCost", 100}}}},
                           {{"name", "Detail"}, {"fields", {{"EnIndirectsCost", 10}}}}});
  project["itemsets"]["2311"] =
      ordered_json::array({{{"name", "Civil"},
                            {"fields",
                             {{"EnEngineeringDisciplineTotalHours", 100},
                              {"EnEngineeringDisciplineWageRate", 40},
                              {"[2] EnEngineeringDisciplineTotalHours", 50},
                              {"[2] EnEngineeringDisciplineWageRate", 60}}}}});
  return project;
}

TEST_F(ProjectScalingTest, EngineeringPhaseByOption) {
  // The blank at the end belongs to the heading in the report. Without it here, the section text
  // would begin with that blank and match nothing.
  const std::string heading = "\n\n----------EN P Card information---------- ";
  const std::string kBasic =
      "\n\n ******* For Engineering Workforce: Basic *******"
      "\n  .......... EnEngineeringPhase = Basic Engineering .......... ";
  const std::string kDetail =
      "\n\n ******* For Engineering Workforce: Detail *******"
      "\n  .......... EnEngineeringPhase =   .......... ";
  // The option steers two things separately. Option 1 sets the money factor to 1, and both 1 and 2
  // leave out the cost and hours fields. The remaining costs follow capacity under every option:
  // 100 in expenses becomes 222.854 under options 0 and 2, and 111.427 under option 1.
  struct Case {
    int option;
    double money_factor;
    bool cost_and_hours;
  } cases[] = {{0, 2.0, true}, {1, 1.0, false}, {2, 2.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    Install(EngineeringProject());
    ASSERT_EQ(Scale(2.0, 3.0, 2.0, 0, c.option), 1);
    std::string expected = Columns() + kBasic;
    if (c.cost_and_hours) {
      // Phase hours follow capacity but not the man-hour multiplier: 200 becomes 222.854, although
      // man-hours is 3.
      expected += Row("EnEngineeringCost", 1000, 1000 * c.money_factor * k2p1561) +
                  Row("EnEngineeringHours", 200, 200 * k2p1561);
    }
    expected += Row("EnExpensesCost", 100, 100 * c.money_factor * k2p1561) + kDetail +
                Row("EnIndirectsCost", 10, 10 * c.money_factor * k2p1561);
    EXPECT_EQ(Section(Report(), heading), expected);

    const ordered_json basic = Item(Exported(), "2312", "Basic");
    EXPECT_NEAR(basic["EnEngineeringCost"].get<double>(),
                c.cost_and_hours ? 1000 * c.money_factor * k2p1561 : 1000, 1e-9);
    EXPECT_NEAR(basic["EnEngineeringHours"].get<double>(), c.cost_and_hours ? 200 * k2p1561 : 200,
                1e-9);
    EXPECT_EQ(basic["EnEngineeringPhase"], "Basic Engineering");
  }
}

TEST_F(ProjectScalingTest, EngineeringDisciplineFieldsByBracketedNumber) {
  for (int option : {0, 1}) {
    SCOPED_TRACE(option);
    Install(EngineeringProject());
    ASSERT_EQ(Scale(2.0, 3.0, 2.0, 0, option), 1);
    // Option 1 affects only the rates here. The hours are scaled the same under both options: 100
    // * 3 * 1.11427 gives about 334.281.
    const double e = option == 1 ? 1.0 : 2.0;
    // Hours: man-hour multiplier and capacity; rates: engineering money only.
    EXPECT_EQ(Section(Report(), "\n\n----------EN D Card information---------- "),
              Columns() + "\n\n ******* For Engineering Workforce: Civil *******" +
                  Row("EnEngineeringDisciplineTotalHours", 100, 300 * k2p1561) +
                  Row("EnEngineeringDisciplineWageRate", 40, 40 * e) +
                  Row("[2] EnEngineeringDisciplineTotalHours", 50, 150 * k2p1561) +
                  Row("[2] EnEngineeringDisciplineWageRate", 60, 60 * e));
    const ordered_json civil = Item(Exported(), "2311", "Civil");
    EXPECT_NEAR(civil["[2] EnEngineeringDisciplineTotalHours"].get<double>(), 150 * k2p1561, 1e-9);
    EXPECT_EQ(civil["[2] EnEngineeringDisciplineWageRate"], 60 * e);
    // The scaler tries further numbered pairs, but a pair the entry does not hold must not appear
    // in the store.
    EXPECT_FALSE(civil.contains("[3] EnEngineeringDisciplineTotalHours"));
  }
}

TEST_F(ProjectScalingTest, ProcessControlSetsInOrderWithTheirOwnFields) {
  // Every set gets the same five fields, so any difference between the sections comes from the
  // scaler's field list for that set and not from the data.
  const ordered_json all_fields = {{"PcAdvancedControlCostPerIOCount", 10},
                                   {"PcDistanceOperatorCenter", 100},
                                   {"PcDistanceToMotorControlCenter", 200},
                                   {"PcTotalControlCenterCost", 1000},
                                   {"PcDistanceIORack", 50}};
  ordered_json project = {{"project", "PC"}};
  for (const char* code : {"2320", "2321", "2322", "2323"}) {
    project["itemsets"][code] =
        ordered_json::array({{{"name", std::string("Item ") + code}, {"fields", all_fields}}});
  }
  Install(project);
  ASSERT_EQ(Scale(2.0, 1.0, 2.0), 1);
  const std::string report = Report();

  // The rows the CTRL, PLC and SPECIAL sets share. With money 2 and capacity 2, the cost per I/O
  // count takes money only (20), the distances take 2^0.3 only (123.114 and 246.229), and the
  // center cost takes both money and 2^0.088 (2125.791).
  const std::string item_rows = Row("PcAdvancedControlCostPerIOCount", 10, 20) +
                                Row("PcDistanceOperatorCenter", 100, 100 * k2p03) +
                                Row("PcDistanceToMotorControlCenter", 200, 200 * k2p03) +
                                Row("PcTotalControlCenterCost", 1000, 2000 * k2p088);
  EXPECT_EQ(Section(report, "\n\n----------PC CTRL Card information----------"),
            Columns() + "\n\n ******* For PC CTRL: Item 2321 *******" + item_rows);
  EXPECT_EQ(Section(report, "\n\n----------PC PLC Card information----------"),
            Columns() + "\n\n ******* For PC PLC: Item 2322 *******" + item_rows +
                Row("PcDistanceIORack", 50, 50 * k2p03));
  EXPECT_EQ(Section(report, "\n\n----------PC SPECIAL Card information----------"),
            Columns() + "\n\n ******* For PC SPECIAL: Item 2323 *******" + item_rows);
  EXPECT_EQ(Section(report, "\n\n----------PC OPS Card information----------"),
            Columns() + "\n\n ******* For PC OPS: Item 2320 *******" +
                Row("PcDistanceToMotorControlCenter", 200, 200 * k2p03));
  // OPS comes last although its code 2320 is the lowest. The section checks above have already
  // shown that each heading is present, so none of these positions can be npos.
  const std::size_t ctrl = report.find("PC CTRL Card"), plc = report.find("PC PLC Card"),
                    special = report.find("PC SPECIAL Card"), ops = report.find("PC OPS Card");
  EXPECT_TRUE(ctrl < plc && plc < special && special < ops);

  const ordered_json exported = Exported();
  const ordered_json ops_item = Item(exported, "2320", "Item 2320");
  EXPECT_EQ(ops_item["PcTotalControlCenterCost"], 1000);  // not an OPS field
  EXPECT_EQ(ops_item["PcDistanceIORack"], 50);
  EXPECT_EQ(Item(exported, "2321", "Item 2321")["PcDistanceIORack"], 50);  // PLC only
  EXPECT_NEAR(Item(exported, "2322", "Item 2322")["PcDistanceIORack"].get<double>(), 50 * k2p03,
              1e-9);
}

TEST_F(ProjectScalingTest, PowerDistributionCapacitiesDoubleWithoutMoney) {
  ordered_json project = {{"project", "PD"}};
  project["itemsets"]["2317"] =
      ordered_json::array({{{"name", "Line"},
                            {"fields",
                             {{"PdTransmissionDistanceSupply", {{"value", 10}, {"units", "KM"}}},
                              {"PdTransmissionRequiredCapacity", 40}}}}});
  project["itemsets"]["2319"] = ordered_json::array(
      {{{"name", "Unit A"},
        {"fields",
         {{"PdUnitSubstationSupplyDistance", 300}, {"PdUnitSubstationRequiredCapacity", 5}}}}});
  Install(project);
  // Money 7 would stand out at once if it leaked into these fields. Distances take exponent 0.3
  // (10 to about 12.311), required capacities grow in full proportion (40 to 80).
  ASSERT_EQ(Scale(7.0, 1.0, 2.0), 1);
  const std::string report = Report();
  EXPECT_EQ(Section(report, "\n\n----------PD LINE information----------"),
            Columns() + "\n\n ******* For PD LINE: Line *******" +
                Row("PdTransmissionDistanceSupply", 10, 10 * k2p03) +
                Row("PdTransmissionRequiredCapacity", 40, 80));
  EXPECT_EQ(Section(report, "\n\n----------PD MAIN information----------"), Columns());
  EXPECT_EQ(Section(report, "\n\n----------PD UNIT information----------"),
            Columns() + "\n\n ******* For PD UNIT: Unit A *******" +
                Row("PdUnitSubstationSupplyDistance", 300, 300 * k2p03) +
                Row("PdUnitSubstationRequiredCapacity", 5, 10));
  const ordered_json line = Item(Exported(), "2317", "Line");
  // Compared with a tolerance because the doubling comes out of a logarithm and an exponential and
  // need not be exactly 80.
  EXPECT_NEAR(line["PdTransmissionRequiredCapacity"].get<double>(), 80, 1e-9);
  EXPECT_EQ(line["PdTransmissionDistanceSupply"]["units"], "KM");
}

// A field of a scaled set under the name it is held by, with its rule.
struct TableField {
  std::string name;
  ScaleFactor factor;
  // No value means that capacity does not touch the field, whatever the scale-up.
  std::optional<double> exponent;
  bool optional;  // scaled only under option 0
};

// The fields of set as an item or record holds them: repeat k >= 2 under
// "[k] " and the plain name.
std::vector<TableField> HeldFields(const ScaledSet& set) {
  // The whole field list is repeated for each k, not each field k times. With hours and rate the
  // order is hours, rate, [2] hours, [2] rate, which is the order of the report's rows.
  std::vector<TableField> fields;
  for (int k = 1; k <= set.repeats; ++k) {
    // append, not "[" + ...: GCC 12 at -O3 warns falsely on the latter (-Wrestrict).
    const std::string prefix = k == 1 ? "" : std::string("[").append(std::to_string(k)) + "] ";
    for (std::size_t i = 0; i < set.fields.size(); ++i) {
      // The optional fields are the first optionalCount of the set, so a position in the list
      // decides it. The index i restarts with each repeat, which makes the same fields optional in
      // every one.
      fields.push_back({prefix + set.fields[i].szField, set.fields[i].factor,
                        set.fields[i].exponent, i < set.optionalCount});
    }
  }
  return fields;
}

// A project that holds every field of every scaled set, each 100, in one
// item "Item 1" or the record.
ordered_json EveryTableField() {
  ordered_json project = {{"project", "Tables"}};
  for (const ScaledCard& card : ScalingTables()) {
    for (const ScaledSet& set : card.sets) {
      ordered_json fields = ordered_json::object();
      // The shown field is text that the scaler prints above the rows, so it gets a word and not
      // the number 100.
      if (set.szShownField) fields[set.szShownField] = "Detail";
      for (const TableField& field : HeldFields(set)) fields[field.name] = 100;
      const std::string code = std::to_string(set.nTypeCode);
      // A set with an entry label is a list of named items; one without is a single record. The
      // same test decides below where the stored values are read.
      if (set.szEntryLabel) {
        project["itemsets"][code] = ordered_json::array({{{"name", "Item 1"}, {"fields", fields}}});
      } else {
        project["records"][code] = fields;
      }
    }
  }
  // Steel has nothing to scale, so it gets a field of its own that the run has to leave alone.
  project["records"]["2254"] = {{"GpSteelCode", "AISC"}};
  return project;
}

// Every field of every card takes its factor and exponent, in table order,
// each with its row; the sections come in the order of the tables.
TEST_F(ProjectScalingTest, EveryFieldOfEveryCardTakesItsFactorAndExponent) {
  const ordered_json project = EveryTableField();
  // Money 2, man-hours 3, capacity 2: with option 0 the engineering money
  // factor is the money multiplier; with option 1 it is 1 and the optional
  // fields stay as they are.
  for (int option : {0, 1}) {
    SCOPED_TRACE(option);
    Install(project);
    // The same number serves as civil and engineering option, so a single flag tells whether the
    // optional fields of any set are expected to be scaled.
    ASSERT_EQ(Scale(2.0, 3.0, 2.0, option, option), 1);
    const std::string report = Report();
    const ordered_json exported = Exported();
    // Starting from 0 is enough for the first comparison too: the driver block stands at the
    // front, so no card heading can be at position 0.
    std::size_t previous_section = 0;
    for (const ScaledCard& card : ScalingTables()) {
      for (const ScaledSet& set : card.sets) {
        const std::string code = std::to_string(set.nTypeCode);
        SCOPED_TRACE(code);
        std::string expected = Columns();
        if (set.szEntryLabel) {
          expected += "\n\n ******* For " + std::string(set.szEntryLabel) + ": Item 1 *******";
        }
        if (set.szShownField) {
          expected += "\n  .......... " + std::string(set.szShownField) + " = Detail .......... ";
        }
        const ordered_json stored =
            set.szEntryLabel ? Item(exported, code.c_str(), "Item 1") : exported["records"][code];
        for (const TableField& field : HeldFields(set)) {
          SCOPED_TRACE(field.name);
          if (field.optional && option != 0) {
            EXPECT_EQ(stored[field.name], 100);
            continue;
          }
          // Fields with any other factor, such as distances, stay at 1.0 and change through
          // capacity alone.
          double factor = 1.0;
          if (field.factor == ScaleFactor::kMoney) factor = 2.0;
          if (field.factor == ScaleFactor::kManhours) factor = 3.0;
          if (field.factor == ScaleFactor::kEngineeringMoney) factor = option == 1 ? 1.0 : 2.0;
          // The power law as fitted, with its own approximation of ln 10.
          const double capacity =
              field.exponent ? std::exp(std::log10(2.0) * (*field.exponent * 2.302585093)) : 1.0;
          const double after = 100 * factor * capacity;
          expected += Row(field.name, 100, after);
          EXPECT_DOUBLE_EQ(stored[field.name].get<double>(), after);
        }
        EXPECT_EQ(Section(report, set.szHeading), expected);
        const std::size_t section = report.find(set.szHeading);
        EXPECT_GT(section, previous_section);
        previous_section = section;
      }
    }
    EXPECT_EQ(Section(report, "\n\n----------STEEL Card information----------"), Columns());
    EXPECT_EQ(exported["records"]["2254"]["GpSteelCode"], "AISC");
  }
}

// Fields named here as the cost tables give them, one or more of every set:
// a field whose name is misspelt in the tables is never read, and so silently
// never scaled. Money 2, man-hours 3, capacity 2, both options 0.
TEST_F(ProjectScalingTest, NamedFieldsAreScaledAsTheCostTablesSay) {
  struct Case {
    const char* code;
    bool item_set;
    const char* field;
    // Written as numbers of their own and not worked out from ScalingTables(), since the test
    // above takes its expectations from the tables and would follow a wrong entry there. For
    // example, equipment rental has exponent 0.4177, and 200 * 2^0.4177 is about 267.159.
    double after;  // from 100
  } cases[] = {
      {"2326", false, "Contingencies - Cost", 274.0045784605124},
      {"2326", false, "Royalty, Licensing, and Misc. Special Charges - Item 4 Cost", 200 * k2p3694},
      {"2326", false, "Field Supervision - Cost", 200},
      {"2214", false, "GpRebarCost", 200},
      {"2214", false, "GpTypeDConcreteCost", 200},
      {"2215", false, "GpDistanceJunctionBoxControlCenter", 123.11444133449163},
      {"2302", true, "CsEquipmentRentalCost", 267.15925569607947},
      {"2302", true, "CsTempConstructionUtilitiesCost", 200},
      {"2302", true, "CsVendorRepresentativesCost", 200},
      {"2307", true, "CwForemanWageRate", 200},
      {"2312", true, "EnPayrollBurdenCost", 222.85417670294981},
      {"2312", true, "EnEngineeringHours", 100 * k2p1561},
      {"2311", true, "[3] EnEngineeringDisciplineTotalHours", 334.2812650544247},
      {"2311", true, "[4] EnEngineeringDisciplineWageRate", 200},
      {"2315", true, "ErMonthlyRentalRate", 200},
      {"2321", true, "PcSupervisoryControlCostPerIOCount", 200},
      {"2322", true, "PcDistanceIORack", 100 * k2p03},
      {"2323", true, "PcTotalControlCenterCost", 212.57913487171064},
      {"2320", true, "PcDistanceToMotorControlCenter", 100 * k2p03},
      {"2317", true, "PdTransmissionRequiredCapacity", 200},
      {"2318", true, "PdMainSubstationDistanceTransSwitch", 100 * k2p03},
      {"2319", true, "PdUnitSubstationSupplyDistance", 100 * k2p03},
  };
  ordered_json project = {{"project", "Named"}};
  for (const Case& c : cases) {
    if (c.item_set) {
      // Several cases share a code. The first one creates "Item 1" and the later ones add their
      // field to it, so each set has a single item that Item() finds by name.
      auto& items = project["itemsets"][c.code];
      if (items.is_null()) items = ordered_json::array({{{"name", "Item 1"}, {"fields", {}}}});
      items[0]["fields"][c.field] = 100;
    } else {
      project["records"][c.code][c.field] = 100;
    }
  }
  Install(project);
  ASSERT_EQ(Scale(2.0, 3.0, 2.0), 1);
  const ordered_json exported = Exported();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const ordered_json stored =
        c.item_set ? Item(exported, c.code, "Item 1") : exported["records"][c.code];
    ASSERT_TRUE(stored[c.field].is_number());
    // Some expected values are exact powers and others use the rounded constants; 1e-6 is wide
    // enough for both and still far below the effect of a wrong factor.
    EXPECT_NEAR(stored[c.field].get<double>(), c.after, 1e-6);
  }
}

// The field list that users read is written from the tables; a change of the
// tables without `ninja scaling-fields-doc` leaves it behind.
TEST(ScalingFieldsPageTest, HoldsTheTablesAsTheScalersWalkThem) {
  const std::string page =
      zel_test::ReadFile(std::string(ZEL_TEST_DATA_DIR) + "/../docs/scaling-fields.md");
  // Builds the page as it would be written today, in memory only, and gets no value when the
  // markers are missing. The comparison covers the whole page, so the file passes only if
  // regenerating it would change nothing.
  const std::optional<std::string> written =
      zel_tools::WithGeneratedSection(page, ScalingFieldTables());
  ASSERT_TRUE(written.has_value()) << "docs/scaling-fields.md lost its generated section's markers";
  EXPECT_EQ(page, *written) << "run `ninja scaling-fields-doc`";
  // The section is the tables themselves, not left empty.
  EXPECT_NE(page.find("| CD | 2302 | \"CsEquipmentRentalCost\" | M | 0.4177 |"), std::string::npos);
}

TEST_F(ProjectScalingTest, PhaseTextIsShownWithItsLineFeedsAsBlanks) {
  ordered_json project = {{"project", "Phase"}};
  // The two entries place the line feed differently: at the start it makes the text count as
  // missing, inside it is replaced by a blank.
  project["itemsets"]["2312"] = ordered_json::array(
      {{{"name", "Lead"}, {"fields", {{"EnEngineeringPhase", "\nBasic"}, {"EnExpensesCost", 1}}}},
       {{"name", "Inner"},
        {"fields", {{"EnEngineeringPhase", "Basic\nDetail"}, {"EnExpensesCost", 1}}}}});
  Install(project);
  ASSERT_EQ(Scale(2.0, 1.0, 1.0), 1);
  // A text that begins with a line feed counts as missing: a single blank.
  EXPECT_EQ(Section(Report(), "\n\n----------EN P Card information---------- "),
            Columns() + "\n\n ******* For Engineering Workforce: Lead *******" +
                "\n  .......... EnEngineeringPhase =   .......... " + Row("EnExpensesCost", 1, 2) +
                "\n\n ******* For Engineering Workforce: Inner *******" +
                "\n  .......... EnEngineeringPhase = Basic Detail .......... " +
                Row("EnExpensesCost", 1, 2));
  // Only the report's copy has its line feed replaced; the stored text keeps it.
  EXPECT_EQ(Item(Exported(), "2312", "Inner")["EnEngineeringPhase"], "Basic\nDetail");
}

// Money 2 takes the run past the nothing-to-do exit, so the 0 comes from the missing project. The
// status window must be closed on this path as well, and "Ready" must not appear.
TEST_F(ProjectScalingTest, ProjectWithoutStandardBasisStoreFailsAfterTheDriverRows) {
  // No project at all: the report holds the driver's rows and the result is 0.
  EXPECT_EQ(RelocScaleCostsHrs_ProjCards(nullptr, 0, 0, 2.0, 1.0, 1.0), 0);
  EXPECT_EQ(zel_test::ReadFile(tmp_ / "ZelReport.txt"), DriverBlock(2.0, 1.0, 1.0));
  EXPECT_EQ(StatusCalls().back(), R"j({"call":"status_close"})j");
  EXPECT_FALSE(SaidReady());
}

TEST_F(ProjectScalingTest, ReportIsAppendedToAnExistingOne) {
  Install(TCardProject());
  // Written after Install(), which removes any report it finds. The text has no line feed at its
  // end, which shows that the driver block brings its own.
  zel_test::WriteFile(tmp_ / "ZelReport.txt", "\nearlier relocation");
  ASSERT_EQ(Scale(1.0, 1.0, 1.0), 1);
  EXPECT_EQ(Report(), "\nearlier relocation" + DriverBlock(1.0, 1.0, 1.0));
}

TEST_F(ProjectScalingTest, ReportThatCannotBeOpenedStillScales) {
  Install(TCardProject());
  // A directory in the report's place: appending to it fails.
  std::filesystem::create_directory(tmp_ / "ZelReport.txt");
  // The report is secondary to the scaling: the result is still 1 and the fee is stored as 100, up
  // from 50. The directory is created after Install(), whose clean-up could otherwise remove it.
  ASSERT_EQ(Scale(2.0, 1.0, 1.0), 1);
  EXPECT_TRUE(SaidReady());
  EXPECT_EQ(Exported()["records"]["2326"]["Engineering Fee - Cost"], 100);
}

}  // namespace
