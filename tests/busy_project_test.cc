// A project busy with a long run, as real projects are: a generated project
// large enough that a relocation lasts several times the lock's wait (the
// wait is shortened for the test instead of growing the project past CI's
// time). While the run goes on, a second run, a scaling and an import wait
// their bounded time, say so and fail with nothing changed; readers see the
// project as it was before the run; an import that waits long enough
// replaces the project after the run's commit. Then the kill test of a busy
// project: runs started on it and killed at random moments never tear it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/project_generator.h"
#include "host/store_file.h"
#include "support/environment.h"
#include "support/reliability_support.h"
#include "support/test_support.h"

namespace {

using zel_test::CopyProject;
using zel_test::ExportOf;
using zel_test::ReadFile;
using zel_test::RunResult;
using zel_test::RunZel;
using zel_test::TempDir;

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

// A generated project and its states after whole runs.
struct Generated {
  std::string dir;
  std::string original, relocated, scaled, relocated_then_scaled, scaled_then_relocated;
  double run_seconds = 0;  // one relocation, on this machine
};

class BusyProjectTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    data_ = new TempDir();
    const RunResult db =
        RunZel({"--cache-dir", Cache(), "relocdb", "import", zel_test::kSampleRelocDb});
    ASSERT_EQ(db.status, 0) << db.err;
  }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  static std::string Cache() { return *data_ / "cache"; }
  static std::vector<std::string> RelocateArgs(const std::string& dir) {
    return {"--cache-dir", Cache(), "relocate", dir, "--plant", "GERMANY", "--engr", "GERMANY"};
  }
  static std::vector<std::string> ScaleArgs(const std::string& dir) {
    return {"--cache-dir", Cache(),      "scale", dir,          "--money",
            "1.25",        "--manhours", "0.8",   "--capacity", "2"};
  }

  // The project with n entries in each grown set (made once per process).
  static void Generate(long n, Generated& project) {
    project.dir = *data_ / ("generated" + std::to_string(n));
    std::ostringstream text;
    std::string error;
    ASSERT_TRUE(
        zel_bench::WriteGeneratedProject(ReadFile(zel_test::kSampleProject), n, text, error))
        << error;
    const RunResult imported = RunZel({"project", "import", project.dir, "-"}, text.str());
    ASSERT_EQ(imported.status, 0) << imported.err;
    project.original = ExportOf(project.dir);
    const std::string relocated = project.dir + "-relocated";
    CopyProject(project.dir, relocated);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunZel(RelocateArgs(relocated), "", data_->path()).status, 0);
    project.run_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    project.relocated = ExportOf(relocated);
    const std::string scaled = project.dir + "-scaled";
    CopyProject(project.dir, scaled);
    ASSERT_EQ(RunZel(ScaleArgs(scaled), "", data_->path()).status, 0);
    project.scaled = ExportOf(scaled);
    ASSERT_EQ(RunZel(ScaleArgs(relocated), "", data_->path()).status, 0);
    project.relocated_then_scaled = ExportOf(relocated);
    ASSERT_EQ(RunZel(RelocateArgs(scaled), "", data_->path()).status, 0);
    project.scaled_then_relocated = ExportOf(scaled);
  }

  std::string FreshProject(const Generated& project, const std::string& name) {
    const std::string dir = tmp_ / name;
    CopyProject(project.dir, dir);
    return dir;
  }
  // Waits until process pid holds the write lock of the project in dir.
  static bool WaitForLockOf(pid_t pid, const std::string& dir) {
    for (int i = 0; i < 5000; ++i) {
      if (zu::StoreLockHolder(zel_test::Joined(dir, "STD")) == pid) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  static inline TempDir* data_ = nullptr;
  TempDir tmp_;
};

// A relocation of it lasts about a second in the plain build: long enough for
// the other commands to wait and fail, and for two readers, within it.
constexpr long kLongRunEntries = 4000;
// About a quarter of a second: the kill test makes a hundred of these runs.
constexpr long kKillTestEntries = 800;

TEST_F(BusyProjectTest, WritersWaitAndFailReadersSeeTheProjectBeforeTheRun) {
  Generated large;
  ASSERT_NO_FATAL_FAILURE(Generate(kLongRunEntries, large));
  const std::string dir = FreshProject(large, "busy");
  // The lock's wait for the test: a twentieth of the run.
  const std::string wait = Seconds(std::max(0.02, large.run_seconds / 20));
  // Multipliers read the project: their answer before the run.
  const std::vector<std::string> multipliers = {"--cache-dir", Cache(), "multipliers", dir,
                                                "--plant",     "36",    "--engr",      "41"};
  const RunResult before = RunZel(multipliers);
  ASSERT_EQ(before.status, 0) << before.err;

  const pid_t run = zel_test::SpawnZel(RelocateArgs(dir), tmp_.path());
  ASSERT_GT(run, 0);
  ASSERT_TRUE(WaitForLockOf(run, dir));
  const std::string waiting =
      "zel: " + dir + " is in use by another run (pid " + std::to_string(run) + "); waiting...\n";
  std::vector<std::string> second = RelocateArgs(dir), scale = ScaleArgs(dir);
  second.insert(second.end(), {"--wait", wait});
  scale.insert(scale.end(), {"--wait", wait});
  // All at once, while the run goes on: an export holds its read until it is
  // done (the run's commit waits for it), so it reads the project before the
  // run whatever the build's speed.
  auto start = [&](std::vector<std::string> args) {
    return std::async(std::launch::async, [args, this] { return RunZel(args, "", tmp_.path()); });
  };
  auto exported = start({"project", "export", dir});
  auto during = start(multipliers);
  auto refused_run = start(second);
  auto refused_scale = start(scale);
  auto refused_import = start({"project", "import", dir, zel_test::kSampleProject, "--wait", wait});
  for (auto* refused : {&refused_run, &refused_scale, &refused_import}) {
    const RunResult result = refused->get();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind(waiting, 0), 0u) << result.err;
    EXPECT_NE(result.err.find(": the project is in use by another process; waited "),
              std::string::npos)
        << result.err;
  }
  // Readers: the project as it was.
  const RunResult export_result = exported.get();
  EXPECT_EQ(export_result.status, 0) << export_result.err;
  EXPECT_TRUE(export_result.out == large.original)
      << "an export during the run saw another project";
  const RunResult multipliers_result = during.get();
  EXPECT_EQ(multipliers_result.status, 0) << multipliers_result.err;
  EXPECT_EQ(multipliers_result.out, before.out);

  EXPECT_EQ(zel_test::WaitStatus(run), 0);
  EXPECT_TRUE(ExportOf(dir) == large.relocated) << "the run's writes were changed by the others";
}

TEST_F(BusyProjectTest, AnImportThatWaitsReplacesTheProjectAfterTheRunsCommit) {
  Generated large;
  ASSERT_NO_FATAL_FAILURE(Generate(kLongRunEntries, large));
  const std::string dir = FreshProject(large, "import");
  const pid_t run = zel_test::SpawnZel(RelocateArgs(dir), tmp_.path());
  ASSERT_GT(run, 0);
  ASSERT_TRUE(WaitForLockOf(run, dir));
  const RunResult import = RunZel({"project", "import", dir, zel_test::kSampleProject, "--wait",
                                   Seconds(60 * large.run_seconds + 10)});
  EXPECT_EQ(import.status, 0) << import.err;
  EXPECT_EQ(zel_test::WaitStatus(run), 0);
  // The imported project, whole: nothing of the run's journal replayed into it.
  const std::string now = ExportOf(dir);
  TempDir sample;
  ASSERT_EQ(RunZel({"project", "import", sample.path(), zel_test::kSampleProject}).status, 0);
  EXPECT_TRUE(now == ExportOf(sample.path()));
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "STD" || name == "INDEXING.DAT" || zel_test::IsFolderLockFile(name))
        << name << " left in the project";
  }
}

TEST_F(BusyProjectTest, TwoRelocationsStartedAtOnceOneWinsTheOtherIsToldItIsBusy) {
  // Started together on a project whose run lasts about a second, neither
  // waiting: whichever takes the lock first runs, the other gives up at once.
  Generated large;
  ASSERT_NO_FATAL_FAILURE(Generate(kLongRunEntries, large));
  constexpr int kTrials = 3;
  int told_busy = 0;  // trials where one ran whole and the other was told it was busy
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const std::string dir = FreshProject(large, "race" + std::to_string(trial));
    std::vector<std::string> args = RelocateArgs(dir);
    args.insert(args.end(), {"--wait", "0"});
    const std::string err_paths[2] = {tmp_ / "race-a.err", tmp_ / "race-b.err"};
    const pid_t runs[2] = {zel_test::SpawnZel(args, tmp_.path(), err_paths[0]),
                           zel_test::SpawnZel(args, tmp_.path(), err_paths[1])};
    ASSERT_GT(runs[0], 0);
    ASSERT_GT(runs[1], 0);
    const int statuses[2] = {zel_test::WaitStatus(runs[0]), zel_test::WaitStatus(runs[1])};
    const int winner = statuses[0] == 0 ? 0 : 1, loser = 1 - winner;
    ASSERT_EQ(statuses[winner], 0) << ReadFile(err_paths[winner]);
    EXPECT_EQ(statuses[loser], 1) << "both ran: they did not overlap";
    const std::string busy_message =
        "zel: " + dir +
        ": the project is in use by another process; waited 0 seconds for it, nothing was "
        "changed\n";
    EXPECT_EQ(ReadFile(err_paths[loser]), busy_message);
    const bool whole = ExportOf(dir) == large.relocated;
    EXPECT_TRUE(whole) << "the project is not the one whole run's";
    if (statuses[loser] == 1 && ReadFile(err_paths[loser]) == busy_message && whole) ++told_busy;
  }
  std::printf(
      "concurrency test: %d trials of two relocations at once, %d with one run whole and "
      "the other told the project is busy\n",
      kTrials, told_busy);
}

// Four shards of the kill test (their own seeds), so that it runs in parallel.
class BusyProjectKillTest : public BusyProjectTest, public ::testing::WithParamInterface<int> {};

TEST_P(BusyProjectKillTest, KilledRunsOnABusyProjectNeverTearIt) {
  // Each trial starts a relocation, then a scaling at a random moment within
  // the first half of the relocation (it waits for the relocation and runs
  // after it, or after its death; started early enough, it takes the lock
  // first and the relocation waits for it), and kills one of them or both at
  // a random moment within two runs' time. The project must be one of the
  // five states that whole runs make.
  const char* seed_text = std::getenv("ZEL_KILL_TEST_SEED");
  const unsigned seed =
      seed_text ? static_cast<unsigned>(std::strtoul(seed_text, nullptr, 10)) : 20261225u;
  std::mt19937 random(seed + static_cast<unsigned>(GetParam()));
  Generated project;
  ASSERT_NO_FATAL_FAILURE(Generate(kKillTestEntries, project));
  const double run_seconds = project.run_seconds;
  const auto whole_run = std::chrono::duration<double>(run_seconds);
  std::uniform_real_distribution<double> moment(0.0, 1.0);
  constexpr int kTrials = 25;
  int counts[6] = {};  // original, relocated, scaled, both (either order), neither
  for (int trial = 0; trial < kTrials; ++trial) {
    const std::string dir = FreshProject(project, "kill" + std::to_string(trial));
    std::vector<std::string> scale = ScaleArgs(dir);
    scale.insert(scale.end(), {"--wait", Seconds(30 * run_seconds + 10)});
    const auto start = std::chrono::steady_clock::now();
    const pid_t relocation = zel_test::SpawnZel(RelocateArgs(dir), tmp_.path());
    std::this_thread::sleep_for(whole_run * moment(random) * 0.5);
    const pid_t scaling = zel_test::SpawnZel(scale, tmp_.path());
    ASSERT_GT(relocation, 0);
    ASSERT_GT(scaling, 0);
    const int victims =
        1 + static_cast<int>(moment(random) * 3);  // 1 relocation, 2 scaling, 3 both
    std::this_thread::sleep_until(start +
                                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      whole_run * 2 * moment(random)));
    if (victims & 1) zel_test::KillZel(relocation);
    if (victims & 2) zel_test::KillZel(scaling);
    zel_test::WaitStatus(relocation);
    zel_test::WaitStatus(scaling);
    const std::string now = ExportOf(dir);
    const int state = now == project.original                ? 0
                      : now == project.relocated             ? 1
                      : now == project.scaled                ? 2
                      : now == project.relocated_then_scaled ? 3
                      : now == project.scaled_then_relocated ? 4
                                                             : 5;
    ++counts[state];
    EXPECT_NE(state, 5) << "trial " << trial << ": a torn project";
    std::filesystem::remove_all(dir);
  }
  std::printf(
      "busy kill test: %d kills (seed %u, shard %d, run %.2f s): %d original, %d relocated, "
      "%d scaled, %d relocated then scaled, %d scaled then relocated, %d torn\n",
      kTrials, seed, GetParam(), run_seconds, counts[0], counts[1], counts[2], counts[3], counts[4],
      counts[5]);
  RecordProperty("torn", counts[5]);
}

INSTANTIATE_TEST_SUITE_P(Shards, BusyProjectKillTest, ::testing::Range(0, 4));

}  // namespace
