// ZEL_Evaluate_MoneyManhrsMultipliers against a real project store and a real
// relocation database in a temporary folder.
#include "scaling/multipliers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/czu_project.h"
#include "host/interchange.h"
#include "host/services.h"
#include "support/test_support.h"

namespace {

using nlohmann::ordered_json;

// Runs the multiplier calculation on stores built from JSON and checks its five outputs together
// with what it reports to the user. Each test edits copies of the standard project and database,
// installs them, makes the call and compares outputs, boxes and messages. Warnings travel by two
// routes, message boxes and plain messages, and both are recorded by the host object, so tests
// that run several cases clear it after installing. An output the call never wrote keeps its
// starting value, which lets the tests tell "set to 1" from "left alone".
constexpr const char* kConvRateBox =
    "Invalid money multiplier in relocation DB.  Value set to = 1.0.  Please check Money "
    "mulitplier and currency conversion rate after relocation";
constexpr const char* kProductivityBox =
    "Invalid manhour multiplier in relocation DB.  Value set to = 1.0.  Please check manhour "
    "mulitplier after relocation";
// Productivity trouble is reported in two ways: this text goes out as a plain message and concerns
// the fifth output, while the manhour text above appears in a box and concerns the fourth.
constexpr const char* kProductivityMessage =
    "Invalid productivity in relocation DB.  Value set to = 1.0.  Please check productivity "
    "after relocation";
constexpr const char* kSameLocationMessage =
    "Relocation Type =1. From and To locations are the same. No relocation needed. MM and MHM "
    "Values set to 1.0.";

// Present location 66 (base US), new plant location 36, engineering location 44.
ordered_json StandardDatabase() {
  // The raw string needs the json delimiter because the slot name WCard(Productivity) is followed
  // by a quote, and that pair of characters would end a plain R"( string early.
  return ordered_json::parse(R"json({"objects": {
    "###___Location Symbols": {"UNITED STATES": 66, "GERMANY": 36, "UNITED KINGDOM": 44},
    "$$$___Country Data - 66": {"TCard_GpCurrencyConversionRate_US": 1.0,
                                "WCard(Productivity)_US": 100, "WCard(Productivity)": 100},
    "$$$___Country Data - 36": {"TCard_GpCurrencyConversionRate_US": 0.9,
                                "WCard(Productivity)_US": 80, "WCard(Productivity)": 120},
    "$$$___Country Data - 44": {"TCard_GpCurrencyConversionRate_US": 1.5,
                                "WCard(Productivity)_US": 90, "WCard(Productivity)": 95}
  }})json");
}

// The present rate 2.0 differs from the database's 1.0 for location 66, so the second output shows
// which of the two was used. The base is lower case while the database slots end in _US, so
// reading them also relies on the base matching in either case.
ordered_json StandardProject() {
  return ordered_json::parse(R"({"project": "Mult", "scenario": "Base", "records": {
    "2326": {"Country Base": "us", "Country Symbol": "66", "Currency Conversion Rate": 2.0}}})");
}

// v[i] is output argument i + 1 of the call. No test expects a computed result of -7, so a
// leftover start value cannot pass for one.
struct Outputs {
  double v[5] = {-7, -7, -7, -7, -7};  // -7: not written by the call
};

class MultipliersTest : public ::testing::Test {
 protected:
  // The call under test receives no database path. Install writes the database to ZEL inside this
  // same folder, so the override has to be in place before anything is evaluated.
  void SetUp() override { zu::SetCacheDirOverride(tmp_.path().c_str()); }
  void TearDown() override { zu::SetCacheDirOverride(""); }

  // The ASSERT macros return from this helper only, so after a failed import the calling test
  // still goes on to its next statement.
  void Install(const ordered_json& project, const ordered_json& database) {
    ASSERT_TRUE(zu::ImportObjectDatabase(tmp_ / "ZEL", database.dump(), "db").ok);
    // Every call gets a new project directory (project1, project2, ...), so a looped case cannot
    // see records of the case before it. The database is imported to the same ZEL path each time.
    const std::string dir = tmp_ / ("project" + std::to_string(++projects_));
    ASSERT_TRUE(zu::ImportProject(dir, project.dump(), "project").ok);
    // The current project and project_ must name the same directory: the call is handed project_,
    // and the current project is set beside it.
    ASSERT_TRUE(zu::SetCurrentProject(dir));
    project_ = CzuProject::FromDirectory(dir);
    ASSERT_TRUE(project_.IsValid());
  }

  int Evaluate(Outputs& out, const char* plant, const char* engr) {
    return ZEL_Evaluate_MoneyManhrsMultipliers(&out.v[0], &out.v[1], &out.v[2], &out.v[3],
                                               &out.v[4], &project_, plant, engr);
  }

  // Texts of the warning boxes, each checked to carry the system's title and icon.
  std::vector<std::string> Boxes() const {
    // Parses each recorded host call as JSON and keeps the message boxes in the order shown. A
    // wrong title or icon fails the test but the text is still collected.
    std::vector<std::string> boxes;
    for (const std::string& line : host_.lines()) {
      const auto call = nlohmann::json::parse(line);
      if (call["call"] != "MessageBoxA") continue;
      EXPECT_EQ(call["title"], "Relocation");
      EXPECT_EQ(call["style"], "warning");
      boxes.push_back(call["text"]);
    }
    return boxes;
  }

  zel_test::TempDir tmp_;
  zel_test::RecordingHost host_;
  CzuProject project_ = CzuProject::FromDirectory("");
  int projects_ = 0;
};

// The manhour outputs use two different slots: 100 / 80 reads the plant's slot with the _US
// suffix, 120 / 100 reads the slots without it for plant and present location.
TEST_F(MultipliersTest, RealMoveGivesAllFiveMultipliers) {
  Install(StandardProject(), StandardDatabase());
  Outputs out;
  ASSERT_EQ(Evaluate(out, "36", "44"), 1);
  EXPECT_DOUBLE_EQ(out.v[0], 0.9);        // plant rate w.r.t. the base
  EXPECT_DOUBLE_EQ(out.v[1], 0.45);       // 0.9 / present rate 2.0
  EXPECT_DOUBLE_EQ(out.v[2], 0.9 / 1.5);  // plant per engineering currency unit
  EXPECT_DOUBLE_EQ(out.v[3], 1.25);       // 100 / 80
  EXPECT_DOUBLE_EQ(out.v[4], 1.2);        // 120 / 100
  EXPECT_TRUE(host_.Messages().empty());
  EXPECT_TRUE(Boxes().empty());
}

// The new plant is compared with the project's country symbol, or with its base "us" when there is
// no symbol, so "US" then counts as no move.
TEST_F(MultipliersTest, SameLocationSetsThreeMultipliersToOneInAnyLetterCase) {
  struct Case {
    const char* present_symbol;  // nullptr: no "Country Symbol", the base stands for it
    const char* plant;
  } cases[] = {{"66", "66"}, {"DE", "de"}, {nullptr, "US"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plant);
    ordered_json project = StandardProject();
    project["records"]["2326"].erase("Country Symbol");
    if (c.present_symbol) project["records"]["2326"]["Country Symbol"] = c.present_symbol;
    Install(project, StandardDatabase());
    // Clearing after Install leaves only what the evaluation itself reports, without the previous
    // case's messages.
    host_.Clear();
    Outputs out;
    ASSERT_EQ(Evaluate(out, c.plant, "44"), 1);
    // The call returns 1 yet leaves the first and fifth outputs alone, so a caller must give those
    // two a value beforehand.
    EXPECT_EQ(out.v[0], -7);
    EXPECT_EQ(out.v[1], 1.0);
    EXPECT_EQ(out.v[2], 1.0);
    EXPECT_EQ(out.v[3], 1.0);
    EXPECT_EQ(out.v[4], -7);
    EXPECT_EQ(host_.Messages(), std::vector<std::string>{kSameLocationMessage});
    EXPECT_TRUE(Boxes().empty());
  }
}

// Dividing by a stored -3 would give -0.3, and by 0 no finite number. Taken as 1, the rate leaves
// the second output equal to the first, 0.9 / 1.
TEST_F(MultipliersTest, PresentRateThatIsNotPositiveCountsAsOne) {
  for (const char* rate : {"0", "-3", "missing"}) {
    SCOPED_TRACE(rate);
    ordered_json project = StandardProject();
    auto& record = project["records"]["2326"];
    if (std::string(rate) == "missing") {
      record.erase("Currency Conversion Rate");
    } else {
      record["Currency Conversion Rate"] = std::stod(rate);
    }
    Install(project, StandardDatabase());
    Outputs out;
    ASSERT_EQ(Evaluate(out, "36", "44"), 1);
    EXPECT_DOUBLE_EQ(out.v[0], 0.9);
    EXPECT_DOUBLE_EQ(out.v[1], 0.9);
  }
}

TEST_F(MultipliersTest, DatabaseFallbacksWarnAndGoOn) {
  struct Case {
    const char* name;
    const char* object;  // country data object changed
    const char* slot;
    double value;  // NaN: slot removed
    double expected[5];
    // Boxes and messages are listed separately because a fallback uses one route or the other, and
    // a warning on the wrong route must fail.
    std::vector<std::string> boxes;
    std::vector<std::string> messages;
  };
  const double kGone = std::nan("");
  // A missing plant rate becomes 1 throughout: 1 / 2.0 = 0.5 and 1 / 1.5. A stored 0 becomes 1 for
  // the first two outputs only; the third still uses it, 0 / 1.5 = 0. For the fifth output an
  // unreadable productivity counts as 1, not 100, which gives 1 / 100 = 0.01 or 120 / 1 = 120.
  const Case cases[] = {
      {"no plant rate",
       "$$$___Country Data - 36",
       "TCard_GpCurrencyConversionRate_US",
       kGone,
       {1.0, 0.5, 1.0 / 1.5, 1.25, 1.2},
       {kConvRateBox},
       {}},
      {"zero plant rate",
       "$$$___Country Data - 36",
       "TCard_GpCurrencyConversionRate_US",
       0,
       {1.0, 0.5, 0.0, 1.25, 1.2},
       {kConvRateBox},
       {}},
      {"no base productivity",
       "$$$___Country Data - 36",
       "WCard(Productivity)_US",
       kGone,
       {0.9, 0.45, 0.6, 1.0, 1.2},
       {kProductivityBox},
       {}},
      {"negative base productivity",
       "$$$___Country Data - 36",
       "WCard(Productivity)_US",
       -80,
       {0.9, 0.45, 0.6, 1.0, 1.2},
       {kProductivityBox},
       {}},
      {"no plant productivity",
       "$$$___Country Data - 36",
       "WCard(Productivity)",
       kGone,
       {0.9, 0.45, 0.6, 1.25, 0.01},
       {},
       {kProductivityMessage}},
      {"no present productivity",
       "$$$___Country Data - 66",
       "WCard(Productivity)",
       kGone,
       {0.9, 0.45, 0.6, 1.25, 120.0},
       {},
       {kProductivityMessage}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ordered_json database = StandardDatabase();
    auto& object = database["objects"][c.object];
    // NaN equals nothing, itself included, so the marker for a removed slot has to be tested with
    // isnan.
    if (std::isnan(c.value)) {
      object.erase(c.slot);
    } else {
      object[c.slot] = c.value;
    }
    Install(StandardProject(), database);
    host_.Clear();
    Outputs out;
    ASSERT_EQ(Evaluate(out, "36", "44"), 1);
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(out.v[i], c.expected[i]) << "output " << i + 1;
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(host_.Messages(), c.messages);
  }
}

// One value is absent and the other is 0, and both count as unread. Each falls back to 1 with a
// message of its own, so the result is 1 / 1.
TEST_F(MultipliersTest, NeitherProductivityReadGivesOneAndTwoMessages) {
  ordered_json database = StandardDatabase();
  database["objects"]["$$$___Country Data - 36"].erase("WCard(Productivity)");
  database["objects"]["$$$___Country Data - 66"]["WCard(Productivity)"] = 0;
  Install(StandardProject(), database);
  Outputs out;
  ASSERT_EQ(Evaluate(out, "36", "44"), 1);
  EXPECT_EQ(out.v[4], 1.0);
  EXPECT_EQ(host_.Messages(),
            (std::vector<std::string>{kProductivityMessage, kProductivityMessage}));
}

TEST_F(MultipliersTest, MissingStandardBasisRecordFailsWithoutOutputs) {
  ordered_json project = StandardProject();
  project["records"].erase("2326");
  project["records"]["2230"] = {{"Currency Symbol", "USD"}};  // the store still exists
  Install(project, StandardDatabase());
  Outputs out;
  EXPECT_EQ(Evaluate(out, "36", "44"), 0);
  for (double v : out.v) EXPECT_EQ(v, -7);
  const std::vector<std::string> messages = host_.Messages();
  ASSERT_FALSE(messages.empty());
  // Only the last message is compared, so earlier ones may come before it.
  EXPECT_EQ(messages.back(),
            "ERROR - MISSING TCARD: Case not considered while developing code.  Please Check - "
            "tamo.");
  EXPECT_TRUE(Boxes().empty());
}

// Both cases stop with the function's general error text, unlike a missing 2326 record, which has
// its own.
TEST_F(MultipliersTest, EmptyPlantSymbolOrBaseFailsWithoutOutputs) {
  struct Case {
    const char* name;
    const char* plant;
    bool drop_base;
  } cases[] = {{"empty plant", "", false}, {"no country base", "36", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ordered_json project = StandardProject();
    if (c.drop_base) project["records"]["2326"].erase("Country Base");
    Install(project, StandardDatabase());
    host_.Clear();
    Outputs out;
    EXPECT_EQ(Evaluate(out, c.plant, "44"), 0);
    for (double v : out.v) EXPECT_EQ(v, -7);
    const std::vector<std::string> messages = host_.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "ERROR in ZEL_Evaluate_MoneyManhrsMultipliers\n");
  }
}

TEST_F(MultipliersTest, EmptyEngineeringSymbolIsNotAnError) {
  Install(StandardProject(), StandardDatabase());
  Outputs out;
  ASSERT_EQ(Evaluate(out, "36", ""), 1);
  // No engineering rate: the exchange rate helper takes it as 1.
  EXPECT_DOUBLE_EQ(out.v[2], 0.9);
  // The fourth output shows that the calculation went on to the manhour part after the missing
  // engineering rate.
  EXPECT_DOUBLE_EQ(out.v[3], 1.25);
}

TEST_F(MultipliersTest, NullArgumentsFailWithoutCrashing) {
  Install(StandardProject(), StandardDatabase());
  Outputs out;
  EXPECT_EQ(ZEL_Evaluate_MoneyManhrsMultipliers(&out.v[0], &out.v[1], &out.v[2], &out.v[3],
                                                &out.v[4], nullptr, "36", "44"),
            0);
  EXPECT_EQ(ZEL_Evaluate_MoneyManhrsMultipliers(&out.v[0], nullptr, &out.v[2], &out.v[3], &out.v[4],
                                                &project_, "36", "44"),
            0);
  // In the second call only the second pointer was null, and still the first output is untouched:
  // arguments are checked before anything is written.
  for (double v : out.v) EXPECT_EQ(v, -7);
  // A null plant symbol is an empty one.
  EXPECT_EQ(Evaluate(out, nullptr, "44"), 0);
  EXPECT_EQ(host_.Messages().back(), "ERROR in ZEL_Evaluate_MoneyManhrsMultipliers\n");
}

}  // namespace
