// The standard basis follows a relocated plant: what the relocation and the
// cost services later read as the present location is the new plant location,
// written in the relocation's own run; a retained plant location leaves it.
#include "host/standard_basis.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/interchange.h"
#include "host/quandex.h"
#include "host/services.h"
#include "scaling/multipliers.h"
#include "study/siting_study.h"
#include "support/host_relocation.h"
#include "support/test_support.h"

namespace zel_test {
namespace {

using ordered_json = nlohmann::ordered_json;

const std::string kRelocDbFile = std::string(ZEL_TEST_DATA_DIR) + "/relocdb.json";
const std::string kProjectFile = std::string(ZEL_TEST_DATA_DIR) + "/sample-project.json";

class StandardBasisInStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zu::SetCacheDirOverride(tmp_.path().c_str());
    auto db = zu::ImportObjectDatabase(tmp_ / "ZEL", ReadFile(kRelocDbFile), "relocdb.json");
    ASSERT_TRUE(db.ok) << db.error;
    project_ = ordered_json::parse(ReadFile(kProjectFile));
  }
  void TearDown() override { zu::SetCacheDirOverride(""); }

  void Import() {
    auto imported = zu::ImportProject(Dir(), project_.dump(), "project.json");
    ASSERT_TRUE(imported.ok) << imported.error;
    ASSERT_TRUE(zu::SetCurrentProject(Dir()));
  }
  std::string Dir() const { return tmp_ / "project"; }
  ordered_json Record(const char* type) const {
    std::string text;
    auto exported = zu::ExportProject(Dir(), text);
    EXPECT_TRUE(exported.ok) << exported.error;
    return ordered_json::parse(text)["records"][type];
  }

  TempDir tmp_;
  RecordingHost host_;
  ScopedCurrentDir cwd_{tmp_.path()};
  ordered_json project_;
};

TEST_F(StandardBasisInStepTest, ARelocatedPlantMovesTheStandardBasis) {
  Import();
  ordered_json expected = project_["records"]["2326"];
  expected["Country Symbol"] = "36";
  expected["Currency Symbol"] = "EUR";
  expected["Currency Description"] = "Euro (EUR)";
  expected["Currency Conversion Rate"] = 0.9;
  expected["Currency Name"] = "Euro";  // the record had none: added at its end

  RelocateInRun(Dir(), "GERMANY", "UNITED KINGDOM");

  EXPECT_EQ(Record("2326"), expected);
  // The T card holds the same location.
  const ordered_json card = Record("2230");
  for (const char* field : zu::kLocationFields) EXPECT_EQ(card[field], expected[field]) << field;
}

TEST_F(StandardBasisInStepTest, ARetainedPlantLocationLeavesTheStandardBasis) {
  // A standard basis that names its country base as its symbol: the T card
  // gets the base's ZEL code, the standard basis keeps what it holds.
  project_["records"]["2326"]["Country Symbol"] = "US";
  Import();
  const ordered_json before = Record("2326");

  RelocateInRun(Dir(), kRetainSentinel, "GERMANY");

  EXPECT_EQ(Record("2230")["Country Symbol"], "66");
  EXPECT_EQ(Record("2326"), before);
}

TEST_F(StandardBasisInStepTest, ARolledBackRelocationLeavesTheStandardBasis) {
  Import();
  const ordered_json before = Record("2326");

  RelocateInRun(Dir(), "GERMANY", "GERMANY", /*commit=*/false);

  EXPECT_EQ(Record("2326"), before);
}

TEST_F(StandardBasisInStepTest, FieldsTheTCardLacksAreKept) {
  project_["records"]["2230"] = {{"Country Symbol", "41"}, {"Currency Conversion Rate", 0.78}};
  Import();
  ordered_json expected = project_["records"]["2326"];
  expected["Country Symbol"] = "41";
  expected["Currency Conversion Rate"] = 0.78;

  EXPECT_EQ(zu::FollowTCardLocation(CzuProject::FromDirectory(Dir())), 1);
  EXPECT_EQ(Record("2326"), expected);

  // Without a T card there is nothing to follow.
  project_["records"].erase("2230");
  Import();
  EXPECT_EQ(zu::FollowTCardLocation(CzuProject::FromDirectory(Dir())), 0);
  EXPECT_EQ(Record("2326"), project_["records"]["2326"]);
}

// After a relocation the cost services answer from the new plant location.
TEST_F(StandardBasisInStepTest, CostServicesAnswerFromTheNewPlantLocation) {
  Import();
  RelocateInRun(Dir(), "GERMANY", "GERMANY");
  CzuProject project = CzuProject::FromDirectory(Dir());
  host_.Clear();

  // Staying in GERMANY is no move.
  double plcex = -1, money = -1, engrRate = -1, manhours = -1, productivity = -1;
  EXPECT_EQ(ZEL_Evaluate_MoneyManhrsMultipliers(&plcex, &money, &engrRate, &manhours, &productivity,
                                                &project, "36", "36"),
            1);
  EXPECT_EQ(host_.Messages(),
            std::vector<std::string>{"Relocation Type =1. From and To locations are the same. No "
                                     "relocation needed. MM and MHM Values set to 1.0."});
  EXPECT_EQ(money, 1.0);
  EXPECT_EQ(manhours, 1.0);

  // Moving on to the UNITED KINGDOM converts euros into pounds (0.78 pound
  // and 0.9 euro per dollar) and compares with German productivity.
  ASSERT_EQ(ZEL_Evaluate_MoneyManhrsMultipliers(&plcex, &money, &engrRate, &manhours, &productivity,
                                                &project, "41", "41"),
            1);
  EXPECT_DOUBLE_EQ(plcex, 0.78);
  EXPECT_DOUBLE_EQ(money, 0.78 / 0.9);
  EXPECT_DOUBLE_EQ(productivity, 88.0 / 95.0);

  // The siting study marks GERMANY, and GERMANY alone, as present.
  std::vector<zel_study::SitingLocation> locations;
  ASSERT_EQ(zel_study::ListSitingLocations(locations), 1);
  zel_study::SitingStudy study;
  std::string error;
  ASSERT_EQ(zel_study::RunSitingStudy(project, locations, "", study, error), 1) << error;
  EXPECT_EQ(study.present_code, "36");
  std::vector<std::string> present;
  for (const auto& row : study.rows) {
    if (row.present) present.push_back(row.name);
    if (row.name == "GERMANY") {
      EXPECT_EQ(row.money_multiplier, 1.0);
    }
  }
  EXPECT_EQ(present, std::vector<std::string>{"GERMANY"});
}

}  // namespace
}  // namespace zel_test
