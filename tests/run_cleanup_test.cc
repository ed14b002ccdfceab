// What an interrupted or killed run leaves, and what the next command makes
// of it. A run stages its report, changes file and review page beside their
// targets and places them after the project's commit; its marker in the
// project's directory names them.
//
// - Killed at each step between the commit and the placing of its outputs,
//   the next command finishes it: the completed project, every output in
//   place, nothing else left.
// - Killed at random moments of relocations and scalings (a third on a
//   generated project whose runs last seconds), the next command leaves the
//   original project with the previous report, or the completed one with all
//   its outputs, and no staging, marker, journal or super-journal anywhere.
// - SIGINT, SIGTERM and SIGHUP (a console Ctrl-C on Windows) in the middle
//   of a long run: exit 130, 143, 129, "zel: interrupted; nothing was
//   changed", the project as it was, nothing left, the previous report
//   intact.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/project_generator.h"
#include "host/run_marker.h"
#include "host/store_file.h"
#include "support/child_process.h"
#include "support/environment.h"
#include "support/reliability_support.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using zel_test::CopyProject;
using zel_test::ExportOf;
using zel_test::ReadFile;
using zel_test::RunResult;
using zel_test::RunZel;
using zel_test::TempDir;

constexpr const char* kOldReport = "the report of an earlier run\n";

// Every name in dir, hidden ones included, sorted; the lock file a folder
// the tool locked keeps on Windows aside.
std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    if (!zel_test::IsFolderLockFile(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

enum class Kind { kRelocate, kScale };
const char* Name(Kind kind) { return kind == Kind::kRelocate ? "relocation" : "scaling"; }

// A project with its states before and after each whole run, and the changes
// file each run writes.
struct Reference {
  std::string dir;
  std::string original, relocated, scaled;
  std::string relocated_changes, scaled_changes;
  double run_seconds = 0;  // the longer of the two runs, on this machine
};

// One trial's folders: the project, and the outputs in a folder of their own
// with the previous run's report in it.
struct Trial {
  std::string project, out;
  std::string Report() const { return zel_test::Joined(out, "ZelReport.txt"); }
  std::string Changes() const { return zel_test::Joined(out, "changes.csv"); }
  std::string Review() const { return zel_test::Joined(out, "review.html"); }
};

class RunCleanupTest : public ::testing::Test {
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
    delete sample_;
    sample_ = nullptr;
    delete generated_;
    generated_ = nullptr;
  }
  static std::string Cache() { return *data_ / "cache"; }

  static std::vector<std::string> Args(Kind kind, const Trial& trial, bool dry_run = false) {
    std::vector<std::string> args = {"--cache-dir", Cache()};
    if (kind == Kind::kRelocate) {
      args.insert(args.end(),
                  {"relocate", trial.project, "--plant", "GERMANY", "--engr", "GERMANY"});
    } else {
      args.insert(args.end(), {"scale", trial.project, "--money", "1.25", "--manhours", "0.8",
                               "--capacity", "2"});
    }
    args.insert(args.end(), {"--report", trial.Report(), "--changes", trial.Changes(), "--review",
                             trial.Review(), "--quiet"});
    if (dry_run) args.push_back("--dry-run");
    return args;
  }

  // A fresh trial on a copy of project.
  Trial NewTrial(const Reference& project, const std::string& name) {
    Trial trial{tmp_ / (name + "-project"), tmp_ / (name + "-out")};
    CopyProject(project.dir, trial.project);
    fs::create_directories(trial.out);
    zel_test::WriteFile(trial.Report(), kOldReport);
    return trial;
  }

  // The sample project, or one generated with entries in each grown set.
  static void Prepare(Reference& project, const std::string& name, long entries) {
    project.dir = *data_ / name;
    if (entries == 0) {
      const RunResult imported =
          RunZel({"project", "import", project.dir, zel_test::kSampleProject});
      ASSERT_EQ(imported.status, 0) << imported.err;
    } else {
      std::ostringstream text;
      std::string error;
      ASSERT_TRUE(zel_bench::WriteGeneratedProject(ReadFile(zel_test::kSampleProject), entries,
                                                   text, error))
          << error;
      const RunResult imported = RunZel({"project", "import", project.dir, "-"}, text.str());
      ASSERT_EQ(imported.status, 0) << imported.err;
    }
    project.original = ExportOf(project.dir);
    ASSERT_FALSE(project.original.empty());
    for (const Kind kind : {Kind::kRelocate, Kind::kScale}) {
      Trial trial{*data_ / (name + "-" + Name(kind)), *data_ / (name + "-" + Name(kind) + "-out")};
      CopyProject(project.dir, trial.project);
      fs::create_directories(trial.out);
      const auto start = std::chrono::steady_clock::now();
      const RunResult run = RunZel(Args(kind, trial));
      ASSERT_EQ(run.status, 0) << run.err;
      project.run_seconds =
          std::max(project.run_seconds,
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      (kind == Kind::kRelocate ? project.relocated : project.scaled) = ExportOf(trial.project);
      (kind == Kind::kRelocate ? project.relocated_changes : project.scaled_changes) =
          ReadFile(trial.Changes());
    }
    ASSERT_NE(project.relocated, project.original);
    ASSERT_NE(project.scaled, project.original);
  }
  static const Reference& Sample() {
    if (!sample_) {
      sample_ = new Reference();
      Prepare(*sample_, "sample", 0);
    }
    return *sample_;
  }
  static const Reference& Generated() {
    if (!generated_) {
      generated_ = new Reference();
      Prepare(*generated_, "generated", kLongRunEntries);
    }
    return *generated_;
  }

  // After one more command: the project is the original with the previous
  // report and no other output, or the completed run with all three outputs;
  // nothing else is in either folder. Returns whether the run completed.
  static bool ExpectInStep(const Reference& project, Kind kind, const Trial& trial,
                           const std::string& what) {
    const std::string now = ExportOf(trial.project);
    const std::string& completed = kind == Kind::kRelocate ? project.relocated : project.scaled;
    const bool done = now == completed;
    EXPECT_TRUE(done || now == project.original) << what << ": a torn project";
    EXPECT_EQ(Joined(Listing(trial.project)), "INDEXING.DAT STD")
        << what << ": left in the project's directory";
    if (done) {
      EXPECT_EQ(Joined(Listing(trial.out)), "ZelReport.txt changes.csv review.html")
          << what << ": beside the outputs of a completed run";
      const std::string report = ReadFile(trial.Report());
      if (kind == Kind::kScale)
        EXPECT_TRUE(report.size() > std::string(kOldReport).size() &&
                    report.rfind(kOldReport, 0) == 0)
            << what << ": a scaling appends to the report";
      else
        EXPECT_NE(report.find("GERMANY"), std::string::npos) << what << ": not the run's report";
      EXPECT_EQ(ReadFile(trial.Changes()),
                kind == Kind::kRelocate ? project.relocated_changes : project.scaled_changes)
          << what;
      EXPECT_NE(ReadFile(trial.Review()).find("<html"), std::string::npos) << what;
    } else {
      EXPECT_EQ(Joined(Listing(trial.out)), "ZelReport.txt")
          << what << ": beside the outputs of a run that did not commit";
      EXPECT_EQ(ReadFile(trial.Report()), kOldReport) << what << ": the previous report";
    }
    return done;
  }

  // Long enough that a kill or a signal lands inside the run's work, not
  // only in its start: a relocation lasts a few seconds in the plain build.
  static constexpr long kLongRunEntries = 10000;
  static inline TempDir* data_ = nullptr;
  static inline Reference* sample_ = nullptr;
  static inline Reference* generated_ = nullptr;
  TempDir tmp_;
};

TEST_F(RunCleanupTest, AKillBetweenCommitAndPlacingIsFinishedByTheNextCommand) {
  ZEL_SKIP_WITHOUT_FAULT_SWITCHES();
  const Reference& project = Sample();
  // The steps after the commit: right after it, after the report, after the
  // changes file, after the review page. The next command is an export, or
  // a dry run, which takes the project's lock as a run does.
  struct Case {
    Kind kind;
    int step;
    bool next_is_run;
  };
  std::vector<Case> cases;
  for (const Kind kind : {Kind::kRelocate, Kind::kScale})
    for (int step = 1; step <= 4; ++step) cases.push_back({kind, step, step % 2 == 0});
  for (const Case& c : cases) {
    const std::string what = std::string(Name(c.kind)) + " killed at step " +
                             std::to_string(c.step) + " after its commit";
    SCOPED_TRACE(what);
    const Trial trial = NewTrial(project, std::string(Name(c.kind)) + std::to_string(c.step));
    {
      zel_test::ScopedEnv kill("ZEL_FAULT_KILL_AFTER_COMMIT", std::to_string(c.step));
      ASSERT_EQ(RunZel(Args(c.kind, trial)).status, zel_test::kKilledStatus);
    }
    ASSERT_FALSE(zu::RunMarkerNames(trial.project).empty()) << "the killed run left its marker";
    if (c.next_is_run) {
      const Trial dry{trial.project, tmp_ / "dry"};
      fs::create_directories(dry.out);
      const RunResult next = RunZel(Args(c.kind, dry, true));
      EXPECT_EQ(next.status, 0) << next.err;
    } else {
      EXPECT_FALSE(ExportOf(trial.project).empty());
    }
    EXPECT_TRUE(ExpectInStep(project, c.kind, trial, what)) << "the committed run was undone";
  }
}

// A committed run's staged file that is gone is named; the project keeps the
// run, and the marker goes.
TEST_F(RunCleanupTest, AStagedOutputThatIsGoneIsNamed) {
  ZEL_SKIP_WITHOUT_FAULT_SWITCHES();
  const Reference& project = Sample();
  const Trial trial = NewTrial(project, "gone");
  {
    zel_test::ScopedEnv kill("ZEL_FAULT_KILL_AFTER_COMMIT", "1");
    ASSERT_EQ(RunZel(Args(Kind::kRelocate, trial)).status, zel_test::kKilledStatus);
  }
  std::string staged;
  for (const std::string& name : Listing(trial.out))
    if (name.rfind(".changes.csv.zel-", 0) == 0)
      staged = zel_test::Joined(zel_test::Joined(trial.out, name), "changes.csv");
  ASSERT_FALSE(staged.empty()) << Joined(Listing(trial.out));
  fs::remove(staged);
  const RunResult next = RunZel({"project", "export", trial.project, "--no-history"});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_NE(next.err.find("changed the project, but its output for " + trial.Changes() +
                          " is no longer at " + staged),
            std::string::npos)
      << next.err;
  EXPECT_EQ(next.out, project.relocated);
  EXPECT_TRUE(zu::RunMarkerNames(trial.project).empty());
  EXPECT_NE(ReadFile(trial.Report()), kOldReport) << "the other outputs are placed";
  EXPECT_TRUE(fs::exists(trial.Review()));
}

class RunKillTest : public RunCleanupTest, public ::testing::WithParamInterface<int> {};

// Shards of kills at random moments: two thirds on the sample project (a run
// of a few hundredths of a second: the kills land in its start, its commit
// and its placing), a third on the generated one, whose runs last seconds.
TEST_P(RunKillTest, KillsAtRandomMomentsLeaveNoTornStateAndNoLeftovers) {
  constexpr int kTrials = 27;
  unsigned seed = 20270102;
  if (const char* text = std::getenv("ZEL_KILL_TEST_SEED")) seed = std::strtoul(text, nullptr, 10);
  std::mt19937 random(seed + static_cast<unsigned>(GetParam()));
  std::uniform_real_distribution<double> moment(0.0, 1.0);
  int completed = 0, original = 0, left_something = 0;
  int counts[2][2] = {};  // [long][completed]
  for (int i = 0; i < kTrials; ++i) {
    const bool long_run = i % 3 == 2;
    const Kind kind = random() % 2 == 0 ? Kind::kRelocate : Kind::kScale;
    const Reference& project = long_run ? Generated() : Sample();
    const double delay = moment(random) * project.run_seconds * 1.25;
    const std::string what = std::string(Name(kind)) +
                             (long_run ? " of the generated project" : "") + " killed after " +
                             std::to_string(delay) + " s (trial " + std::to_string(i) + ")";
    SCOPED_TRACE(what);
    const Trial trial = NewTrial(project, "trial" + std::to_string(i));
    const pid_t pid = zel_test::SpawnZel(Args(kind, trial), tmp_.path());
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    zel_test::KillZel(pid);
    zel_test::WaitStatus(pid);
    // What the kill left for the next command to clear: anything beside the
    // stores, staging beside the outputs.
    const std::string out_now = Joined(Listing(trial.out));
    if (Joined(Listing(trial.project)) != "INDEXING.DAT STD" ||
        (out_now != "ZelReport.txt" && out_now != "ZelReport.txt changes.csv review.html"))
      ++left_something;
    const bool done = ExpectInStep(project, kind, trial, what);
    ++(done ? completed : original);
    ++counts[long_run][done];
    fs::remove_all(trial.project);
    fs::remove_all(trial.out);
  }
  std::printf(
      "kill test shard %d (seed %u): %d kills, %d left the original with its report, %d the "
      "completed run with its outputs (sample project: %d / %d, generated: %d / %d); %d left "
      "staging, a marker or journals, all cleared by the next command\n",
      GetParam(), seed, kTrials, original, completed, counts[0][0], counts[0][1], counts[1][0],
      counts[1][1], left_something);
}

INSTANTIATE_TEST_SUITE_P(Shards, RunKillTest, ::testing::Range(0, 4));

// Each interruption the system has (SIGINT, SIGTERM, SIGHUP; Ctrl-C on a
// Windows console) ends the run with its status, says so and leaves the
// project as it was.
TEST_F(RunCleanupTest, SignalsMidRunRollBackSayItAndLeaveNothing) {
  const Reference& project = Generated();
  zel_test::PrepareInterrupts();
  for (const zel_test::Interruption& interruption : zel_test::Interruptions()) {
    const std::string what = std::string("interruption ") + interruption.name;
    SCOPED_TRACE(what);
    const Trial trial = NewTrial(project, std::string("signal-") + interruption.name);
    const std::string err_path = tmp_ / "err.txt";
    const pid_t pid = zel_test::SpawnZel(Args(Kind::kRelocate, trial), tmp_.path(), err_path);
    ASSERT_GT(pid, 0);
    // Well inside the run: it holds the project's lock, and a third of it is done.
    bool locked = false;
    for (int i = 0; i < 10000 && !locked; ++i) {
      locked = zu::StoreLockHolder(trial.project + "/STD") == pid;
      if (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(locked);
    std::this_thread::sleep_for(std::chrono::duration<double>(project.run_seconds / 3));
    const auto sent = std::chrono::steady_clock::now();
    std::string why;
    const bool delivered = zel_test::InterruptProcess(pid, interruption, why);
    if (!delivered) zel_test::KillZel(pid);
    const int status = zel_test::WaitStatus(pid);
    ASSERT_TRUE(delivered) << why;
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    std::printf("%s: the run ended %.3f s after it (a whole run: %.3f s)\n", what.c_str(), took,
                project.run_seconds);
    EXPECT_EQ(status, interruption.status);
    const std::string err = ReadFile(err_path);
    EXPECT_NE(err.find("zel: interrupted; nothing was changed\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("could not be written"), std::string::npos) << err;
    // Before any other command: the files byte for byte as they were, and
    // nothing left by the run.
    EXPECT_EQ(Joined(Listing(trial.project)), "INDEXING.DAT STD");
    EXPECT_EQ(Joined(Listing(trial.out)), "ZelReport.txt");
    EXPECT_EQ(ReadFile(trial.Report()), kOldReport);
    EXPECT_EQ(ExportOf(trial.project), project.original);
  }
}

}  // namespace
