// Economic-evaluation library adjustment: stream unit costs, operating costs
// and investment-analysis charges multiplied and reported; failure paths and
// status lines.
#include "scaling/econ_libraries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/relocation_fixture.h"

namespace zel_test {
namespace {

// Runs the economic library adjustment on a project imported from JSON and compares what it leaves
// behind: the full report text, the project as exported again, and the messages and status lines
// sent to the host. The expected report is put together from small formatting helpers, so the
// column widths are stated once and each test lists only labels and numbers. Each test edits
// project_ first and then calls Import(), because a later edit reaches the adjustment only through
// another Import().
std::string Right(std::string text, std::size_t width) {
  text = text.substr(0, width);
  return std::string(width - text.size(), ' ') + text;
}
std::string Left(std::string text, std::size_t width) {
  // The cut has to come before the padding: width - text.size() is unsigned and would wrap to a
  // huge count for a text longer than the column. "Steam" in 40 columns gets 35 blanks after it.
  text = text.substr(0, width);
  return text + std::string(width - text.size(), ' ');
}
std::string Fixed3(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}
// A value row: four blanks, a blank, the bar, the label in 40 columns and the
// two numbers with three decimals in 21 columns.
std::string ValueRow(const std::string& label, double before, double after) {
  return "\n     |" + Left(label, 40) + " | " + Right(Fixed3(before), 21) + " | " +
         Right(Fixed3(after), 21);
}
// A column heading; lead is what comes before the label column.
std::string Columns(const std::string& lead, const std::string& before) {
  return "\n" + lead + std::string(40, ' ') + " | " + Right(before, 21) + " | " +
         Right("After Relocation", 21);
}

// At 49 characters this is longer than the 40-column label, so its row checks that the report cuts
// a label (here after "sulphur-fre") and does not push the numbers to the right.
const std::string kLongDescription = "Hydrotreated naphtha, light, sulphur-free grade A";

// The economic libraries the adjustment reads, added to the project.
void AddEconLibraries(ordered_json& project) {
  // The streams differ in what they lack: the second has no description but is still priced, and
  // the third has no unit cost, so it must get neither a row nor a new field.
  project["itemsets"]["1805"] = ordered_json::parse(R"([
    {"name": "Stream 1", "fields": {"Description": "Ethylene", "Unit Cost": 0.42}},
    {"name": "Stream 2", "fields": {"Unit Cost": 10.0}},
    {"name": "Stream 3", "fields": {"Description": "Nitrogen"}}])");
  project["itemsets"]["1805"].push_back(
      {{"name", "Stream 4"}, {"fields", {{"Description", kLongDescription}, {"Unit Cost", 2.0}}}});
  // This cost is an object with units instead of a bare number, to check that only the value is
  // multiplied and the units stay.
  project["itemsets"]["1905"] = ordered_json::parse(R"([
    {"name": "Product 1", "fields": {"Description": "Polyethylene",
                                     "Unit Cost": {"value": 1.2, "units": "USD/KG"}}}])");
  project["itemsets"]["2005"] = ordered_json::parse(R"([
    {"name": "Utility 1", "fields": {"Description": "Steam", "Unit Cost": 8.0}}])");
  // The text field stands among the numbers to show that it is neither multiplied nor reported.
  project["records"]["2305"] = ordered_json::parse(
      R"({"Electricity": 0.25, "Fuel": 3.0, "Operator": 40.0, "Remark": "kept"})");
  project["records"]["2405"] =
      ordered_json::parse(R"({"Laboratory Charges": 100.0, "Operating Supplies": 200.0})");
}

// The leads are not alike: this one has a blank after the bar, and the investment heading has one
// blank less before it. The report is compared as a whole string, so these differences must be
// kept.
const std::string kRawHeading =
    "\n\n--------Raw Material Specification--------" + Columns("     | ", "Unit Costs Before");
const std::string kProductHeading =
    "\n\n--------Product Specification--------" + Columns("     |", "Unit Costs Before");
const std::string kUtilityHeading =
    "\n\n--------Utilities Specification--------" + Columns("     |", "Unit Costs Before");
const std::string kOperatingHeading =
    "\n\n--------Operating Cost Specification--------" + Columns("     |", "Before");
const std::string kInvestmentHeading =
    "\n\n--------Investment Analysis Specification--------" + Columns("    |", "Unit Costs Before");

using EconLibrariesTest = RelocationFixture;

TEST_F(EconLibrariesTest, EverySectionMultipliedAndReported) {
  AddEconLibraries(project_);
  Import();
  // Text already in the report must survive, which shows that the adjustment appends and does not
  // start the file anew.
  WriteFile(ReportPath(), "\nearlier");
  EXPECT_EQ(AdjustEconLibraries(&Project(), 2.5), 1);

  // Rows follow the order of the entries in the project. Nitrogen has no row because it has no
  // cost; electricity goes from 0.25 to 0.25 x 2.5 = 0.625.
  const std::string expected =
      "\nearlier" + kRawHeading + ValueRow("Ethylene", 0.42, 1.05) + ValueRow("", 10, 25) +
      ValueRow(kLongDescription, 2, 5) + kProductHeading + ValueRow("Polyethylene", 1.2, 3) +
      kUtilityHeading + ValueRow("Steam", 8, 20) + kOperatingHeading +
      ValueRow("Electricity", 0.25, 0.625) + ValueRow("Fuel", 3, 7.5) +
      ValueRow("Operator", 40, 100) + kInvestmentHeading +
      ValueRow("Laboratory Charges", 100, 250) + ValueRow("Operating Supplies", 200, 500);
  EXPECT_EQ(Report(), expected);

  const ordered_json stored = ExportedProject();
  // 0.42 has no exact binary form, so the product may differ from 1.05 in the last bits; hence the
  // tolerant comparison here.
  EXPECT_DOUBLE_EQ(stored["itemsets"]["1805"][0]["fields"]["Unit Cost"].get<double>(), 1.05);
  EXPECT_EQ(stored["itemsets"]["1805"][1]["fields"]["Unit Cost"], 25.0);
  EXPECT_FALSE(stored["itemsets"]["1805"][2]["fields"].contains("Unit Cost"));
  EXPECT_EQ(stored["itemsets"]["1905"][0]["fields"]["Unit Cost"],
            ordered_json::parse(R"({"value": 3.0, "units": "USD/KG"})"));
  EXPECT_EQ(stored["itemsets"]["2005"][0]["fields"]["Unit Cost"], 20.0);
  EXPECT_EQ(stored["records"]["2305"],
            ordered_json::parse(
                R"({"Electricity": 0.625, "Fuel": 7.5, "Operator": 100.0, "Remark": "kept"})"));
  EXPECT_EQ(stored["records"]["2405"],
            ordered_json::parse(R"({"Laboratory Charges": 250.0, "Operating Supplies": 500.0})"));

  // Builds the line a section writes when it starts; these differ only in percent and text.
  auto write = [](int percent, const char* text) {
    return R"({"call":"status_write","percent":)" + std::to_string(percent) +
           R"(,"line":3,"text":")" + text + "\"}";
  };
  // The order counts: the title, three lines at 5 percent, one line for each of the four steps,
  // and the close last. Raw materials and products share one step.
  EXPECT_EQ(StatusLines(), (std::vector<std::string>{
                               R"({"call":"status_init","title":"Adjusting Libraries: "})",
                               R"({"call":"status_write","percent":5,"line":2,"text":null})",
                               R"({"call":"status_write","percent":5,"line":3,"text":""})",
                               R"({"call":"status_write","percent":5,"line":4,"text":""})",
                               write(20, "Raw Material and Product Specifications"),
                               write(40, "Utiliy Specifications"), write(60, "Operating Costs"),
                               write(80, "Investment Analysis"), R"({"call":"status_close"})"}));
  EXPECT_TRUE(host_.Messages().empty());
}

// A description that begins with a line feed is missing (an empty label);
// line feeds inside it are shown as blanks.
TEST_F(EconLibrariesTest, LineFeedsInDescriptions) {
  project_["itemsets"]["2005"] = ordered_json::parse(R"([
    {"name": "Utility 1", "fields": {"Description": "Steam,\nlow pressure", "Unit Cost": 8.0}},
    {"name": "Utility 2", "fields": {"Description": "\nCooling water", "Unit Cost": 1.0}}])");
  Import();
  // Calling the one section directly keeps the other headings out of the expected report. The
  // entry without a usable description is still multiplied, from 1 to 2.
  EXPECT_EQ(AdjustUtilitySpecs(&Project(), 2.0), 1);
  EXPECT_EQ(Report(),
            kUtilityHeading + ValueRow("Steam, low pressure", 8, 16) + ValueRow("", 1, 2));
}

TEST_F(EconLibrariesTest, MultiplierNotPositiveTouchesNothing) {
  struct Case {
    double multiplier;
    // The text is the multiplier with six decimals. NaN is in the table because it compares false
    // with every number, so a plain test for "zero or less" would let it through.
    const char* shown;
  } cases[] = {{0.0, "0.000000"}, {-1.5, "-1.500000"}, {std::nan(""), "nan"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    AddEconLibraries(project_);
    Import();
    // All cases share one fixture, so the report and the recorded host calls are cleared before
    // each. The libraries need no clearing, since AddEconLibraries assigns whole arrays and the
    // added fourth stream cannot pile up.
    std::filesystem::remove(ReportPath());
    host_.Clear();
    EXPECT_EQ(AdjustEconLibraries(&Project(), c.multiplier), 0);
    EXPECT_EQ(host_.Messages(), std::vector<std::string>{
                                    std::string("Warning: Invalid input for Money Multiplier = ") +
                                    c.shown + ".  Value set to 1.0"});
    // Five is the four opening lines plus the close, so no section was announced. The status
    // window is closed on this early way out too.
    EXPECT_EQ(StatusLines().size(), 5u);
    EXPECT_EQ(StatusLines().back(), R"({"call":"status_close"})");
    EXPECT_FALSE(std::filesystem::exists(ReportPath()));
    EXPECT_EQ(ExportedProject()["records"]["2405"]["Laboratory Charges"], 100.0);
  }
}

// Without raw materials the products are not adjusted either; a later
// section still runs, and only the investment analysis decides the result.
TEST_F(EconLibrariesTest, MissingConfigurationsStopTheirSectionOnly) {
  AddEconLibraries(project_);
  project_["itemsets"].erase("1805");
  project_["itemsets"].erase("2005");
  project_["records"].erase("2305");
  Import();
  std::filesystem::remove(ReportPath());
  // Three sections find no data, yet the result is 1 because the investment record is there. Their
  // headings are written all the same; the product heading is not, since products are reached only
  // after raw materials.
  EXPECT_EQ(AdjustEconLibraries(&Project(), 2.0), 1);
  EXPECT_EQ(Report(), kRawHeading + kUtilityHeading + kOperatingHeading + kInvestmentHeading +
                          ValueRow("Laboratory Charges", 100, 200) +
                          ValueRow("Operating Supplies", 200, 400));
  EXPECT_EQ(ExportedProject()["itemsets"]["1905"][0]["fields"]["Unit Cost"]["value"], 1.2);

  // With the investment record gone as well, the same call gives 0. The second Import() is what
  // makes the removal take effect.
  project_["records"].erase("2405");
  Import();
  EXPECT_EQ(AdjustEconLibraries(&Project(), 2.0), 0);
}

TEST_F(EconLibrariesTest, MissingProductsWriteNoProductHeading) {
  AddEconLibraries(project_);
  project_["itemsets"].erase("1905");
  Import();
  std::filesystem::remove(ReportPath());
  // The raw materials are handled and reported before the missing products turn the result to 0. A
  // multiplier of 1.0 is valid and still writes rows, with equal numbers.
  EXPECT_EQ(AdjustRawMaterialProductSpecs(&Project(), 1.0), 0);
  EXPECT_EQ(Report(), kRawHeading + ValueRow("Ethylene", 0.42, 0.42) + ValueRow("", 10, 10) +
                          ValueRow(kLongDescription, 2, 2));
}

TEST_F(EconLibrariesTest, ReportNotOpenableStillAdjusts) {
  AddEconLibraries(project_);
  Import();
  std::filesystem::remove(ReportPath());
  // A directory in the report's place makes opening the file fail. The adjustment must still store
  // its results: 8 x 3 = 24 for steam and 200 x 3 = 600 for supplies.
  std::filesystem::create_directory(ReportPath());
  EXPECT_EQ(AdjustEconLibraries(&Project(), 3.0), 1);
  const ordered_json stored = ExportedProject();
  EXPECT_EQ(stored["itemsets"]["2005"][0]["fields"]["Unit Cost"], 24.0);
  EXPECT_EQ(stored["records"]["2405"]["Operating Supplies"], 600.0);
}

}  // namespace
}  // namespace zel_test
