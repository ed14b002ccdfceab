// A committed run's history entry is made from the run's own record of what
// it wrote: its parts and locations must be those the exports before and
// after the run give, for relocations to every shipped location (plant and
// engineering), relocating again, a scaling, and a run that keeps both
// locations. The entry's text is written as the parts are found, not from a
// tree of them: it must be the very text the tree would write.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "api/project_history.h"
#include "host/store_file.h"
#include "host/system_constants.h"
#include "support/reliability_support.h"
#include "support/test_support.h"

namespace {

using nlohmann::ordered_json;
using zel_test::RunResult;
using zel_test::RunZel;
using zel_test::TempDir;

constexpr const char* kRetainSentinel = "_ORIGINAL_  RETAIN UNRELOCATED";

class RunHistoryPartsTest : public zel_test::SampleProjectSuite {
 protected:
  static RunResult Zel(std::vector<std::string> args) {
    args.insert(args.begin(), {"--cache-dir", Cache()});
    return RunZel(args);
  }
  static std::vector<std::string> ShippedLocations() {
    const RunResult run = Zel({"locations"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> names;
    std::istringstream lines(run.out);
    for (std::string name; std::getline(lines, name);)
      if (!name.empty() && name != kRetainSentinel) names.push_back(name);
    return names;
  }
  // Runs the step and checks its entry against the exports around it.
  static void RunAndCompare(const std::string& dir, const std::vector<std::string>& step) {
    const ordered_json before = ordered_json::parse(zel_test::ExportOf(dir));
    const RunResult run = Zel(step);
    ASSERT_EQ(run.status, 0) << run.err;
    const ordered_json after = ordered_json::parse(zel_test::ExportOf(dir));
    std::vector<ordered_json> entries;
    ASSERT_TRUE(zel_api::ReadProjectHistory(dir, entries).ok());
    ASSERT_FALSE(entries.empty());
    const ordered_json& entry = entries.back();
    EXPECT_EQ(entry["parts"].dump(1), zel_api::PartsOfRun(before, after).dump(1));
    EXPECT_EQ(entry["locations"]["before"], zel_api::LocationOf(before));
    EXPECT_EQ(entry["locations"]["after"], zel_api::LocationOf(after));
    EXPECT_EQ(StoredText(dir), entry.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
  }
  // The last history entry's text as the flat file holds it.
  static std::string StoredText(const std::string& dir) {
    const auto store = zu::StoreFile::Open(dir + "/" + kFlatFileName, false);
    if (!store) return "(the flat file cannot be opened)";
    const auto names = store->ObjectNamesAndIds(zu::ObjectClass::kHistoryEntry, 0);
    std::vector<zu::Field> fields;
    if (names.empty() || !store->LoadFields(names.back().second, fields) || fields.size() != 1)
      return "(no entry)";
    return fields[0].second.text;
  }
};

TEST_F(RunHistoryPartsTest, EveryShippedLocationAsPlantAndAsEngineering) {
  const std::vector<std::string> locations = ShippedLocations();
  ASSERT_EQ(locations.size(), 42u);
  TempDir tmp;
  const std::string dir = tmp / "project";
  FreshCopy(dir);
  // Each run relocates a project already relocated; each location is once a
  // plant and once an engineering location, never paired with itself.
  for (std::size_t i = 0; i < locations.size(); ++i) {
    const std::string& plant = locations[i];
    const std::string& engr = locations[(i + 7) % locations.size()];
    SCOPED_TRACE(plant + " / " + engr);
    RunAndCompare(dir, {"relocate", dir, "--plant", plant, "--engr", engr, "--quiet"});
    if (HasFatalFailure()) return;
  }
}

TEST_F(RunHistoryPartsTest, ScalingRelocatingAgainAndKeepingBothLocations) {
  TempDir tmp;
  const std::string dir = tmp / "project";
  FreshCopy(dir);
  const std::vector<std::vector<std::string>> steps = {
      {"relocate", dir, "--plant", "GERMANY", "--quiet"},
      {"scale", dir, "--money", "1.5", "--manhours", "1.2", "--capacity", "1.1", "--quiet"},
      {"relocate", dir, "--plant", "GERMANY", "--engr", "UNITED KINGDOM", "--quiet"},
      {"relocate", dir, "--engr", "FRANCE", "--quiet"},
      {"relocate", dir, "--retain-schedule", "--quiet"},
      {"scale", dir, "--money", "0.8", "--manhours", "1", "--capacity", "0.5", "--quiet"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step[0] + " " + step[2]);
    RunAndCompare(dir, step);
    if (HasFatalFailure()) return;
  }
  // The entries so made take the project back to the sample byte for byte.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const RunResult undo = Zel({"undo", dir});
    ASSERT_EQ(undo.status, 0) << undo.err;
  }
  EXPECT_EQ(zel_test::ExportOf(dir), *original_);
}

}  // namespace
