// zel multipliers and zel scale, run as the built tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/test_support.h"

namespace {

using zel_test::RunZel;

// The j delimiter is needed because keys such as "WCard(Productivity)" contain a parenthesis
// followed by a quote, which would end a plain raw string early.
constexpr const char* kDatabase = R"j({"objects": {
  "###___Location Symbols": {"UNITED STATES": 66, "GERMANY": 36},
  "$$$___Country Data - 66": {"TCard_GpCurrencyConversionRate_US": 1.0, "WCard(Productivity)": 100},
  "$$$___Country Data - 36": {"TCard_GpCurrencyConversionRate_US": 0.8,
                              "WCard(Productivity)_US": 125, "WCard(Productivity)": 90}}})j";

// The project's country symbol equals the database's code for UNITED STATES, so a test picks plant
// 66 to stay at the project's location and 36 to move it.
constexpr const char* kProject = R"j({"project": "Cli", "scenario": "Base", "records": {
  "2326": {"Country Base": "US", "Country Symbol": "66", "Currency Conversion Rate": 0.5,
           "Engineering Fee - Cost": 40}}})j";

// Each test gets its own folder with the database and project imported through the tool, so a
// report or changed value found there comes from that test's commands.
class CostCommandsTest : public ::testing::Test {
 protected:
  // A fatal assertion here keeps the test body from running on a half-built fixture. Both imports
  // take their JSON from standard input through the "-" argument.
  void SetUp() override {
    ASSERT_EQ(Zel({"relocdb", "import", "-"}, kDatabase).status, 0);
    ASSERT_EQ(Zel({"project", "import", project_, "-"}, kProject).status, 0);
  }

  // Takes the arguments by value, so appending the cache folder leaves the caller's list alone.
  // The tests look for ZelReport.txt in this same folder.
  zel_test::RunResult Zel(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.end(), {"--cache-dir", tmp_.path()});
    return RunZel(args, input, tmp_.path());
  }

  zel_test::TempDir tmp_;
  // Must stay declared after tmp_, because members are initialised in declaration order and this
  // one is built from it.
  std::string project_ = tmp_ / "project";
};

TEST_F(CostCommandsTest, MultipliersPrintsTheFiveOutputs) {
  const auto run = Zel({"multipliers", project_, "--plant", "36", "--engr", "66"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The expected values agree with the fixture: 1.6 is the plant's 0.8 over the project's own rate
  // 0.5, and 0.9 is 90 / 100.
  EXPECT_EQ(run.out,
            "PLCEX_wrtoCB = 0.800000\n"
            "MoneyMultiplier = 1.600000\n"
            "ConvRatePLCUperELCU = 0.800000\n"
            "ManhourMultiplier = 0.800000\n"
            "ProductivityMultiplier = 0.900000\n");
}

TEST_F(CostCommandsTest, MultipliersShowsOutputsNotWrittenAsUnset) {
  auto run = Zel({"multipliers", project_, "--plant", "66", "--engr", "36"});
  EXPECT_EQ(run.status, 0) << run.err;
  // With the plant at the project's location the money multiplier is 1, not the 1.0 / 0.5 = 2 that
  // the rates alone would give.
  EXPECT_EQ(run.out,
            "PLCEX_wrtoCB = unset\n"
            "MoneyMultiplier = 1.000000\n"
            "ConvRatePLCUperELCU = 1.000000\n"
            "ManhourMultiplier = 1.000000\n"
            "ProductivityMultiplier = unset\n");

  // Past the tool's checks, the library answers for a missing project.
  run = Zel({"--no-checks", "multipliers", tmp_ / "nowhere", "--plant", "36", "--engr", "66"});
  // A failed run still prints all five names, so its output keeps the same shape.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "PLCEX_wrtoCB = unset\nMoneyMultiplier = unset\nConvRatePLCUperELCU = unset\n"
            "ManhourMultiplier = unset\nProductivityMultiplier = unset\n");
}

TEST_F(CostCommandsTest, ScaleChangesTheProjectAndAppendsTheReport) {
  const std::string log = tmp_ / "host.log";
  const auto run = Zel({"scale", project_, "--money", "2.5", "--manhours", "1", "--capacity", "1",
                        "--host-log", log});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string report = zel_test::ReadFile(tmp_ / "ZelReport.txt");
  // Only money is scaled: 40 * 2.5 = 100. The match includes the column padding, so a change of
  // report layout fails here too.
  EXPECT_NE(report.find("\n     |Engineering Fee - Cost                   |                40.000 |"
                        "               100.000"),
            std::string::npos);
  // A separate export reads the project back from disk, which shows the new cost was stored and
  // not just reported.
  const auto exported = Zel({"project", "export", project_});
  ASSERT_EQ(exported.status, 0);
  EXPECT_EQ(nlohmann::json::parse(exported.out)["records"]["2326"]["Engineering Fee - Cost"], 100);
  EXPECT_NE(zel_test::ReadFile(log).find(R"j({"call":"status_write_simple","text":"Ready"})j"),
            std::string::npos);
}

// Past the tool's checks the library fails for a missing project after its
// driver rows; the failed run leaves no report.
TEST_F(CostCommandsTest, ScaleWithoutProjectFailsAndLeavesNoReport) {
  const auto run = Zel({"--no-checks", "scale", tmp_ / "nowhere", "--money", "2", "--manhours", "1",
                        "--capacity", "1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(std::filesystem::exists(tmp_ / "ZelReport.txt"));
}

TEST_F(CostCommandsTest, BadCommandLinesAreUsageErrorsThatChangeNothing) {
  // In order: no engineering location, no project, a number that does not parse, a missing
  // manhours factor and an unaccepted civil option.
  const std::vector<std::vector<std::string>> cases = {
      {"multipliers", project_, "--plant", "36"},
      {"multipliers", "--plant", "36", "--engr", "66"},
      {"scale", project_, "--money", "abc", "--manhours", "1", "--capacity", "1"},
      {"scale", project_, "--money", "2", "--capacity", "1"},
      {"scale", project_, "--money", "2", "--manhours", "1", "--capacity", "1", "--civil-option",
       "x"},
  };
  for (const auto& args : cases) {
    // Reads the third argument, so each case needs at least three.
    SCOPED_TRACE(args[0] + " " + args[2]);
    // Status 2 marks a usage error, distinct from the 1 of a run that fails in the library.
    EXPECT_EQ(Zel(args).status, 2);
  }
  EXPECT_FALSE(std::filesystem::exists(tmp_ / "ZelReport.txt"));
}

}  // namespace
