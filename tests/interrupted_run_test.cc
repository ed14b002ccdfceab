// The kill test: relocations (and scalings) of the sample project killed at
// every store commit, at every change SQLite makes to a file, and by a real
// kill -9 after random delays. Each killed project must export as the untouched
// original or as the completely relocated one. The counts are printed and kept
// as test properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/platform/durable_file.h"
#include "support/reliability_support.h"
#include "support/test_support.h"

namespace {

using zel_test::CopyProject;
using zel_test::ExportOf;
using zel_test::RunResult;
using zel_test::RunZel;
using zel_test::ScopedEnv;
using zel_test::TempDir;

constexpr int kKilled = 128 + 9;  // the exit status of a process killed by SIGKILL

struct Outcomes {
  int points = 0;     // kill points tried
  int original = 0;   // projects left untouched
  int completed = 0;  // projects left completely relocated
  int neither = 0;    // projects half done: the fault this test guards against
};

class InterruptedRunTest : public zel_test::SampleProjectSuite {
 protected:
  static std::vector<std::string> Args(const std::string& command, const std::string& dir) {
    if (command == "relocate")
      return {"--cache-dir", Cache(),   "relocate", dir,
              "--plant",     "GERMANY", "--engr",   "UNITED KINGDOM"};
    return {"--cache-dir", Cache(),      "scale", dir,          "--money",
            "1.25",        "--manhours", "0.8",   "--capacity", "2"};
  }

  std::string FreshProject() {
    const std::string dir = tmp_ / ("project" + std::to_string(++projects_));
    FreshCopy(dir);
    return dir;
  }

  // The project after a complete, uninterrupted run of command.
  std::string Completed(const std::string& command) {
    const std::string dir = FreshProject();
    const RunResult run = RunZel(Args(command, dir), "", tmp_.path());
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string done = ExportOf(dir);
    EXPECT_NE(done, *original_);
    return done;
  }

  void Classify(const std::string& dir, const std::string& completed, Outcomes& outcomes,
                const std::string& what) {
    const std::string now = ExportOf(dir);
    if (now == *original_) {
      ++outcomes.original;
    } else if (now == completed) {
      ++outcomes.completed;
    } else {
      ++outcomes.neither;
      ADD_FAILURE() << what << ": the project is neither the original nor the completed one";
    }
  }

  // Runs command with the fault switch at 1, 2, ... until a run is no longer
  // killed: every point of the switch in one run.
  Outcomes KillAtEveryPoint(const std::string& command, const char* fault_switch) {
    const std::string completed = Completed(command);
    Outcomes outcomes;
    for (int point = 1;; ++point) {
      const std::string dir = FreshProject();
      RunResult run;
      {
        ScopedEnv fault(fault_switch, std::to_string(point));
        run = RunZel(Args(command, dir), "", tmp_.path());
      }
      if (run.status != kKilled) {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ExportOf(dir), completed);
        break;
      }
      ++outcomes.points;
      Classify(dir, completed, outcomes, std::string(fault_switch) + "=" + std::to_string(point));
    }
    return outcomes;
  }

  void Report(const std::string& name, const Outcomes& outcomes) {
    std::cout << "kill test: " << name << ": " << outcomes.points << " kill points, "
              << outcomes.original << " left the original, " << outcomes.completed
              << " left the completed run, " << outcomes.neither << " neither\n";
    RecordProperty(name + "_points", outcomes.points);
    RecordProperty(name + "_neither", outcomes.neither);
    EXPECT_EQ(outcomes.neither, 0);
  }

  TempDir tmp_;
  int projects_ = 0;
};

TEST_F(InterruptedRunTest, KilledAfterEveryStoreCommit) {
  ZEL_SKIP_WITHOUT_FAULT_SWITCHES();
  for (const char* command : {"relocate", "scale"}) {
    const Outcomes outcomes = KillAtEveryPoint(command, "ZEL_FAULT_ABORT_AFTER_COMMITS");
    Report(std::string(command) + "_commits", outcomes);
    // Every commit of the run comes before its single durable commit.
    EXPECT_GT(outcomes.points, 0);
    EXPECT_EQ(outcomes.original, outcomes.points);
  }
}

TEST_F(InterruptedRunTest, KilledBeforeEveryFileChange) {
  ZEL_SKIP_WITHOUT_FAULT_SWITCHES();
  for (const char* command : {"relocate", "scale"}) {
    const Outcomes outcomes = KillAtEveryPoint(command, "ZEL_FAULT_KILL_AT_IO");
    Report(std::string(command) + "_file_changes", outcomes);
    // Kills before the commit point leave the original; the last few (the
    // journals being deleted) come after it.
    EXPECT_GT(outcomes.original, 0);
    EXPECT_GT(outcomes.completed, 0);
  }
}

// The run's commit point is the durable marker of the swap that puts its
// copies in place of the project's files: a kill before it leaves the
// original, one after it a project that the next command completes, and the
// next command leaves none of the copies, journals or markers behind.
TEST_F(InterruptedRunTest, KilledAtEveryStepOfTheSwap) {
  ZEL_SKIP_WITHOUT_FAULT_SWITCHES();
  if (!zu::platform::ReplacesFilesHeldOpen(tmp_.path()))
    GTEST_SKIP() << "runs stay on the project's files where renames cannot replace open files";
  namespace fs = std::filesystem;
  for (const char* command : {"relocate", "scale"}) {
    const std::string completed = Completed(command);
    Outcomes outcomes;
    for (int point = 1;; ++point) {
      const std::string dir = FreshProject();
      RunResult run;
      {
        ScopedEnv fault("ZEL_FAULT_KILL_AT_SWAP", std::to_string(point));
        run = RunZel(Args(command, dir), "", tmp_.path());
      }
      if (run.status != kKilled) {
        EXPECT_EQ(run.status, 0) << run.err;
        break;
      }
      ++outcomes.points;
      const std::string what =
          std::string(command) + " killed at swap step " + std::to_string(point);
      Classify(dir, completed, outcomes, what);
      std::vector<std::string> names;
      // (The directory's lock file on Windows stays.)
      for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename() != ".zel-lock")
          names.push_back(entry.path().filename().string());
      std::sort(names.begin(), names.end());
      EXPECT_EQ(names, (std::vector<std::string>{"INDEXING.DAT", "STD"})) << what;
    }
    Report(std::string(command) + "_swap_steps", outcomes);
    EXPECT_GT(outcomes.original, 0);
    EXPECT_GT(outcomes.completed, 0);
  }
}

TEST_F(InterruptedRunTest, KilledAtRandomDelays) {
  constexpr int kKills = 100;
  const std::string completed = Completed("relocate");
  // The delays spread over the time a whole run takes here.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(RunZel(Args("relocate", FreshProject()), "", tmp_.path()).status, 0);
  const auto whole_run = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);

  const char* seed_text = std::getenv("ZEL_KILL_TEST_SEED");
  const unsigned seed =
      seed_text ? static_cast<unsigned>(std::strtoul(seed_text, nullptr, 10)) : 20261222u;
  std::mt19937 random(seed);
  std::uniform_int_distribution<long long> delay(0, whole_run.count());
  Outcomes outcomes;
  int finished_first = 0;  // runs that ended before the kill reached them
  for (int i = 0; i < kKills; ++i) {
    const std::string dir = FreshProject();
    const pid_t pid = zel_test::SpawnZel(Args("relocate", dir), tmp_.path());
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    zel_test::KillZel(pid);
    if (zel_test::WaitStatus(pid) != zel_test::kKilledStatus) ++finished_first;
    ++outcomes.points;
    Classify(dir, completed, outcomes, "random kill " + std::to_string(i));
  }
  std::cout << "kill test: random kills (seed " << seed << ", delays up to " << whole_run.count()
            << " us): " << finished_first << " runs finished before their kill\n";
  Report("random_kills", outcomes);
  EXPECT_EQ(outcomes.points, kKills);
}

}  // namespace
