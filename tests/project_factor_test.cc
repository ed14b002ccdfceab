// The project location factor on a hand-built project whose mix is known and a
// database whose prices are known: the parts' weights and factors, the sum,
// what does not count, a missing price, a project without costs, and the
// study's ranking by the factor.
#include "study/project_factor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/czu_project.h"
#include "host/interchange.h"
#include "host/services.h"
#include "study/siting_study.h"
#include "support/test_support.h"

namespace {

using zel_study::FactorPart;
using zel_study::ProjectFactor;

// HOME (66) is the present location. AWAY holds its amounts at a leveler of 2
// and a rate of 0.8 (a local amount is 1/1.6 in base currency) and lists its
// location indices in another order; OFFICE has engineering rates only;
// NOEQUIP has no location indices.
constexpr const char* kDatabase = R"json({"objects": {
  "###___Location Symbols": {"_ORIGINAL_  RETAIN UNRELOCATED": 0, "HOME": 66, "AWAY": 36,
                             "OFFICE": 41, "NOEQUIP": 44},
  "$$$___Country Data - 66": {
    "TCard_GpCurrencyConversionRate_US": 1.0, "CurrencyLeveler_US": 1.0,
    "WCard(Productivity)_US": 100, "W2Card_CwCraftWageRate": ["20", "30"],
    "EN DCard_EnEngineeringDisciplineWageRate": ["60", "40"],
    "X4 LOCCard_IxLocationDescription": ["Equipment", "Piping"],
    "X4 LOCCard_IxConstructionLocationIndex_US": ["100.0", "100.0"]},
  "$$$___Country Data - 36": {
    "TCard_GpCurrencyConversionRate_US": 0.8, "CurrencyLeveler_US": 2.0,
    "WCard(Productivity)_US": 80, "W2Card_CwCraftWageRate": ["48", "", "x", "72"],
    "EN DCard_EnEngineeringDisciplineWageRate": ["112", "80"],
    "X4 LOCCard_IxLocationDescription": ["Piping", "Equipment"],
    "X4 LOCCard_IxConstructionLocationIndex_US": ["130.0", "115.0"]},
  "$$$___Country Data - 41": {
    "TCard_GpCurrencyConversionRate_US": 0.5, "EN DCard_EnEngineeringDisciplineWageRate": ["20"]},
  "$$$___Country Data - 44": {
    "TCard_GpCurrencyConversionRate_US": 1.0, "WCard(Productivity)_US": 100,
    "W2Card_CwCraftWageRate": ["25"], "EN DCard_EnEngineeringDisciplineWageRate": ["50"]}
}})json";

// Engineering: fee 1000 + disciplines 100 h x 50 + 20 h x 100 + payroll burden
// 1000 = 9000 (the phase's own labour cost is the disciplines' again).
// Site indirects: overhead 2000 + lump sum 3000 + mobilisation 1000 = 6000.
// Equipment: rental 4000 + control centre 2000 = 6000.
// Contingencies, taxes and rates per unit count for no part.
constexpr const char* kProject = R"json({"project": "Mix", "scenario": "Base", "records": {
  "2326": {"Country Base": "us", "Country Symbol": "66", "Units of Measure": "IP",
           "Currency Conversion Rate": 1.0, "Engineering Fee - Cost": 1000.0,
           "Construction Overhead - Cost": 2000.0, "Contingencies - Cost": 99999.0},
  "2230": {"Currency Symbol": "USD"}},
 "itemsets": {
  "2311": [{"name": "Item 1", "fields": {
    "EnEngineeringDisciplineTotalHours": 100.0, "EnEngineeringDisciplineWageRate": 50.0,
    "[2] EnEngineeringDisciplineTotalHours": 20.0, "[2] EnEngineeringDisciplineWageRate": 100.0}}],
  "2312": [{"name": "Item 1", "fields": {"EnEngineeringCost": 123456.0,
                                         "EnPayrollBurdenCost": 1000.0}}],
  "2302": [{"name": "Item 1", "fields": {"CsIndirectsLumpSum": 3000.0,
                                         "CsEquipmentRentalCost": 4000.0, "CsTaxes": 77777.0}},
           {"name": "Item 2", "fields": {"CsMobilizationDemobilizationCost": 1000.0}}],
  "2321": [{"name": "CTRL 1", "fields": {"PcTotalControlCenterCost": 2000.0,
                                         "PcHardwareCostPerIOCount": 850.0}}]}})json";

constexpr const char* kNoCostProject = R"json({"project": "Empty", "scenario": "Base",
  "records": {"2326": {"Country Base": "us", "Country Symbol": "66", "Units of Measure": "IP",
                       "Currency Conversion Rate": 1.0, "Contingencies - Cost": 5000.0},
              "2230": {"Currency Symbol": "USD"}}})json";

// What the database's prices make of each part, in base currency:
//   engineering hour:  mean rate, HOME 50, AWAY 96 / 1.6 = 60, OFFICE 20 / 0.5 = 40;
//   craft hour:        mean wage x 100 / productivity, HOME 25, AWAY 60 / 1.6 x 100 / 80;
//   equipment:         the "Equipment" location index, HOME 100, AWAY 115.
constexpr double kAwayEngineering = 60.0 / 50.0;
constexpr double kOfficeEngineering = 40.0 / 50.0;
constexpr double kAwayIndirects = (60.0 / 1.6 * 100.0 / 80.0) / 25.0;
constexpr double kAwayEquipment = 115.0 / 100.0;

class ProjectFactorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zu::SetCacheDirOverride(tmp_.path().c_str());
    ASSERT_TRUE(zu::ImportObjectDatabase(tmp_ / "ZEL", kDatabase, "db").ok);
  }
  void TearDown() override { zu::SetCacheDirOverride(""); }

  CzuProject Install(const std::string& project_json) {
    const std::string dir = tmp_ / ("project" + std::to_string(++projects_));
    EXPECT_TRUE(zu::ImportProject(dir, project_json, "project").ok);
    EXPECT_TRUE(zu::SetCurrentProject(dir));
    return CzuProject::FromDirectory(dir);
  }

  zel_test::TempDir tmp_;
  zel_test::RecordingHost host_;
  int projects_ = 0;
};

void ExpectParts(const ProjectFactor& got, const std::vector<FactorPart>& want) {
  ASSERT_EQ(got.parts.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(got.parts[i].name, want[i].name);
    EXPECT_DOUBLE_EQ(got.parts[i].present_cost, want[i].present_cost);
    EXPECT_DOUBLE_EQ(got.parts[i].weight, want[i].weight);
    ASSERT_EQ(got.parts[i].factor.has_value(), want[i].factor.has_value());
    if (want[i].factor) {
      EXPECT_NEAR(*got.parts[i].factor, *want[i].factor, 1e-12);
    }
  }
}

TEST_F(ProjectFactorTest, PartsAreWeighedByTheProjectsAmountsAndPricedByTheLocations) {
  CzuProject project = Install(kProject);
  ASSERT_TRUE(project.IsValid());
  struct Case {
    const char* what;
    std::string plant, engr;
    double engineering, indirects, equipment;
  };
  const Case cases[] = {
      {"staying put", "", "", 1.0, 1.0, 1.0},
      {"plant and engineering away", "36", "36", kAwayEngineering, kAwayIndirects, kAwayEquipment},
      {"plant away, engineering kept", "36", "", 1.0, kAwayIndirects, kAwayEquipment},
      {"plant away, engineering at the office", "36", "41", kOfficeEngineering, kAwayIndirects,
       kAwayEquipment},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProjectFactor factor = zel_study::ProjectFactorAt(project, c.plant, c.engr);
    ExpectParts(factor, {{"engineering", 9000, 9000.0 / 21000, c.engineering},
                         {"site indirects", 6000, 6000.0 / 21000, c.indirects},
                         {"equipment", 6000, 6000.0 / 21000, c.equipment}});
    ASSERT_TRUE(factor.factor.has_value()) << factor.note;
    EXPECT_NEAR(*factor.factor, (9 * c.engineering + 6 * c.indirects + 6 * c.equipment) / 21,
                1e-12);
    EXPECT_EQ(factor.note, "");
  }
  // The worked figure: (9 x 1.2 + 6 x 1.875 + 6 x 1.15) / 21.
  const ProjectFactor away = zel_study::ProjectFactorAt(project, "36", "36");
  EXPECT_NEAR(*away.factor, 28.95 / 21, 1e-12);
  EXPECT_EQ(zel_study::DescribeProjectFactor(away),
            "project factor 1.379 (engineering 42.9 % x 1.200, site indirects 28.6 % x 1.875, "
            "equipment 28.6 % x 1.150)");
}

TEST_F(ProjectFactorTest, PhaseLabourCountsOnlyWhenNoDisciplineHoldsHours) {
  std::string without_disciplines = kProject;
  const std::size_t at = without_disciplines.find("\"2311\"");
  without_disciplines.replace(at, 4 + 2, "\"2399\"");  // a set the mix does not read
  CzuProject project = Install(without_disciplines);
  const ProjectFactor factor = zel_study::ProjectFactorAt(project, "", "");
  ASSERT_EQ(factor.parts.size(), 3u);
  EXPECT_DOUBLE_EQ(factor.parts[0].present_cost, 1000 + 123456 + 1000);
}

TEST_F(ProjectFactorTest, AMissingPriceOfAWeighedPartLeavesNoFactorAndSaysWhich) {
  CzuProject project = Install(kProject);
  const ProjectFactor factor = zel_study::ProjectFactorAt(project, "44", "");
  EXPECT_FALSE(factor.factor.has_value());
  EXPECT_FALSE(factor.parts[2].factor.has_value());
  EXPECT_EQ(factor.note, "the relocation database lacks the prices of equipment");
  EXPECT_EQ(zel_study::DescribeProjectFactor(factor),
            "project factor: n/a (the relocation database lacks the prices of equipment)");
}

TEST_F(ProjectFactorTest, AProjectWithoutCostsSaysSoAndDividesByNothing) {
  CzuProject project = Install(kNoCostProject);
  const ProjectFactor factor = zel_study::ProjectFactorAt(project, "36", "");
  EXPECT_FALSE(factor.factor.has_value());
  EXPECT_EQ(factor.note, zel_study::kNoProjectCost);
  for (const FactorPart& part : factor.parts) {
    EXPECT_EQ(part.present_cost, 0);
    EXPECT_EQ(part.weight, 0);  // not NaN
  }
  EXPECT_EQ(zel_study::DescribeProjectFactor(factor),
            "project factor: n/a (the project holds no engineering hours and rates, indirects "
            "or equipment costs)");

  // The study says it once, not on every row.
  std::vector<zel_study::SitingLocation> locations;
  ASSERT_EQ(zel_study::ListSitingLocations(locations), 1);
  zel_study::SitingStudy study;
  std::string error;
  ASSERT_EQ(zel_study::RunSitingStudy(project, locations, "", study, error), 1) << error;
  EXPECT_EQ(study.project_note, zel_study::kNoProjectCost);
  for (const zel_study::SitingRow& row : study.rows) {
    EXPECT_FALSE(row.project.factor.has_value()) << row.name;
    for (const std::string& warning : row.warnings) {
      EXPECT_EQ(warning.find("project factor"), std::string::npos) << warning;
    }
  }
}

TEST_F(ProjectFactorTest, TheStudyRanksLocationsByTheProjectFactor) {
  CzuProject project = Install(kProject);
  std::vector<zel_study::SitingLocation> locations;
  ASSERT_EQ(zel_study::ListSitingLocations(locations), 1);
  zel_study::SitingStudy study;
  std::string error;
  ASSERT_EQ(zel_study::RunSitingStudy(project, locations, "41", study, error), 1) << error;
  zel_study::SortColumn column{};
  ASSERT_TRUE(zel_study::ParseSortColumn("project", column));
  zel_study::SortRows(study.rows, column);
  std::vector<std::string> order;
  for (const zel_study::SitingRow& row : study.rows) order.push_back(row.name);
  // HOME with its engineering at the office: (9 x 0.8 + 6 + 6) / 21 = 0.914;
  // AWAY: (9 x 0.8 + 6 x 1.875 + 6 x 1.15) / 21 = 1.207; the rest have no
  // factor (OFFICE no craft wages, NOEQUIP no equipment index) and go last.
  EXPECT_EQ(order, (std::vector<std::string>{"HOME", "AWAY", "NOEQUIP", "OFFICE"}));
  EXPECT_NEAR(*study.rows[0].project.factor, (9 * 0.8 + 12) / 21, 1e-12);
  EXPECT_NEAR(*study.rows[1].project.factor,
              (9 * kOfficeEngineering + 6 * kAwayIndirects + 6 * kAwayEquipment) / 21, 1e-12);
}

}  // namespace
