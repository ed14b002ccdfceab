// Imports replace a project's two files together: a kill at any step of the
// swap (each rename, unlink and sync), or while the new files are built,
// leaves the old project or the new one, never the new "STD" with the old
// "INDEXING.DAT"; and the next command that opens the directory clears what
// the killed import left, even when that command is killed in turn.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/interchange.h"
#include "host/store_file.h"
#include "host/system_constants.h"
#include "support/environment.h"
#include "support/reliability_support.h"
#include "support/test_support.h"

namespace {

using zel_test::ExportOf;
using zel_test::RunResult;
using zel_test::RunZel;
using zel_test::ScopedEnv;

constexpr int kKilled = 128 + 9;

std::set<std::string> NamesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (!zel_test::IsFolderLockFile(name)) names.insert(name);
  }
  return names;
}

class ImportKillTest : public zel_test::SampleProjectSuite {
 protected:
  static void SetUpTestSuite() {
    SampleProjectSuite::SetUpTestSuite();
    // The project an import puts in place: the sample relocated to Japan,
    // so that both of its files differ from the sample's.
    replacement_dir_ = new std::string(*data_ / "japan");
    FreshCopy(*replacement_dir_);
    const RunResult run = RunZel({"--cache-dir", Cache(), "relocate", *replacement_dir_, "--plant",
                                  "JAPAN - EAST", "--engr", "JAPAN - EAST"},
                                 "", *data_ / "");
    ASSERT_EQ(run.status, 0) << run.err;
    replacement_ = new std::string(ExportOf(*replacement_dir_));
    zel_test::WriteFile(*data_ / "japan.json", *replacement_);
  }
  static void TearDownTestSuite() {
    delete replacement_;
    delete replacement_dir_;
    SampleProjectSuite::TearDownTestSuite();
  }
  static std::string ReplacementFile() { return *data_ / "japan.json"; }

  // The state a killed import left, as the next command sees it; counts it.
  void Judge(const std::string& dir, const std::string& what) {
    const std::string now = ExportOf(dir);
    if (now == *original_) {
      ++old_;
    } else if (now == *replacement_) {
      ++new_;
    } else {
      ++torn_;
      ADD_FAILURE() << what << ": neither the old project nor the new one";
    }
    EXPECT_EQ(NamesIn(dir), (std::set<std::string>{kStandardBasisStore, kFlatFileName})) << what;
  }

  static inline std::string* replacement_dir_ = nullptr;
  static inline std::string* replacement_ = nullptr;
  zel_test::TempDir tmp_;
  int old_ = 0, new_ = 0, torn_ = 0;
};

TEST_F(ImportKillTest, AKillAtAnyStepLeavesTheOldProjectOrTheNewOne) {
  ASSERT_NE(*original_, *replacement_);
  int swap_points = 0;
  for (int step = 1;; ++step) {
    SCOPED_TRACE("swap step " + std::to_string(step));
    const std::string dir = tmp_ / ("swap" + std::to_string(step));
    FreshCopy(dir);
    RunResult import;
    {
      ScopedEnv kill("ZEL_FAULT_KILL_AT_SWAP", std::to_string(step));
      import = RunZel({"project", "import", dir, ReplacementFile()});
    }
    if (import.status == 0) {
      EXPECT_TRUE(ExportOf(dir) == *replacement_);
      break;
    }
    ASSERT_EQ(import.status, kKilled) << import.err;
    ++swap_points;
    // The command that finishes the swap is killed at each of its own steps
    // too, before a last one that is not.
    for (int tidy_step = 1; tidy_step <= 8; ++tidy_step) {
      ScopedEnv kill("ZEL_FAULT_KILL_AT_SWAP", std::to_string(tidy_step));
      const RunResult tidy = RunZel({"project", "export", dir});
      if (tidy.status != kKilled) break;
    }
    Judge(dir, "kill at swap step " + std::to_string(step));
    ASSERT_LT(step, 50) << "the import never completed";
  }
  EXPECT_GE(swap_points, 8);  // the marker, two renames, the journals, the syncs

  // Kills while the new files are built: after some store writes, and at
  // some of SQLite's file changes.
  const struct {
    const char* variable;
    const char* count;
  } kBuilding[] = {{"ZEL_FAULT_ABORT_AFTER_COMMITS", "1"},
                   {"ZEL_FAULT_ABORT_AFTER_COMMITS", "40"},
                   {"ZEL_FAULT_KILL_AT_IO", "3"},
                   {"ZEL_FAULT_KILL_AT_IO", "30"}};
  for (const auto& point : kBuilding) {
    const std::string what = std::string(point.variable) + "=" + point.count;
    SCOPED_TRACE(what);
    const std::string dir = tmp_ / ("build" + std::to_string(old_ + new_ + torn_));
    FreshCopy(dir);
    RunResult import;
    {
      ScopedEnv kill(point.variable, point.count);
      import = RunZel({"project", "import", dir, ReplacementFile()});
    }
    EXPECT_EQ(import.status, kKilled) << import.err;
    Judge(dir, what);
  }
  std::printf("import kill test: %d swap points, %d kills in all: %d old, %d new, %d torn\n",
              swap_points, old_ + new_ + torn_, old_, new_, torn_);
  EXPECT_EQ(torn_, 0);
}

TEST_F(ImportKillTest, StagingFilesAndTheMarkerNeverFollowALink) {
  // Links planted at the names an import of this process writes (its staging
  // files, their journals and the swap's marker) point at a file that must
  // stay as it is; the import goes on and puts the new project in place.
  const std::string dir = tmp_ / "planted";
  FreshCopy(dir);
  const std::string victim = tmp_ / "victim";
  zel_test::WriteFile(victim, "keep me\n");
  const std::string pid = std::to_string(getpid());
  for (const std::string& name :
       {"STD.import-" + pid, "INDEXING.DAT.import-" + pid, "STD.import-" + pid + "-journal",
        "STD.import-" + pid + ".ready", "STD.import-" + pid + ".ready.new"}) {
    std::error_code error;
    std::filesystem::create_symlink(victim, zel_test::Joined(dir, name), error);
    // Windows lets only privileged users make links (and Wine none at all).
    if (error) GTEST_SKIP() << "no links can be made here: " << error.message();
  }
  const zu::Status imported =
      zu::ImportProject(dir, zel_test::ReadFile(ReplacementFile()), "japan.json");
  zu::StoreFile::CloseAll();
  EXPECT_TRUE(imported.ok) << imported.error;
  EXPECT_EQ(zel_test::ReadFile(victim), "keep me\n");
  EXPECT_TRUE(ExportOf(dir) == *replacement_);
  EXPECT_EQ(NamesIn(dir), (std::set<std::string>{kStandardBasisStore, kFlatFileName}));
}

}  // namespace
