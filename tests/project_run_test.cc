// All-or-nothing runs on a project's two stores, failed writes, and two
// processes on one project.
#include "host/project_run.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <chrono>
#include <csignal>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "host/interchange.h"
#include "host/store_file.h"
#include "host/system_constants.h"
#include "support/environment.h"
#include "support/reliability_support.h"
#include "support/test_support.h"

namespace {

using zel_test::CopyProject;
using zel_test::ExportOf;
using zel_test::Joined;
using zel_test::RunResult;
using zel_test::RunZel;
using zel_test::ScopedEnv;
using zel_test::TempDir;

constexpr const char* kTwoStoreProject = R"j({"project": "Run", "scenario": "Base",
  "records": {"2230": {"Currency Symbol": "USD"}},
  "indexing": [{"name": "Item 1", "fields": {"IxLocationDescription": "Piping"}}]})j";

// The project as this process's store reads it (the run's own view).
std::string ExportHere(const std::string& dir) {
  std::string text;
  EXPECT_TRUE(zu::ExportProject(dir, text).ok);
  return text;
}

// Writes one value into each of the project's two stores.
void WriteBothStores(const std::string& dir) {
  auto std_store = zu::StoreFile::Open(Joined(dir, "STD"), false);
  auto flat_file = zu::StoreFile::Open(Joined(dir, "INDEXING.DAT"), false);
  ASSERT_TRUE(std_store && flat_file);
  const std::int64_t record = std_store->FindObject(zu::ObjectClass::kRecord, kTCardRecord, "");
  ASSERT_TRUE(std_store->SaveFields(record, {{"Currency Symbol", zu::Value::Text("EUR")}}));
  const std::int64_t entry = flat_file->FindObject(zu::ObjectClass::kEntry, 24033, "Item 1");
  ASSERT_TRUE(flat_file->SaveFields(entry, {{"IxLocationDescription", zu::Value::Text("Steel")}}));
}

#ifndef _WIN32
// A file-size limit makes the kernel refuse writes past it (EFBIG), as a full
// disk does: the journal, or the store itself during the commit, cannot grow.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit previous_{};
  void (*previous_handler_)(int) = SIG_DFL;
};
#endif

enum class Ending { kCommit, kRollback, kDestroy };

TEST(ProjectRunTest, BothStoresChangeTogetherOrNotAtAll) {
  static const struct {
    Ending ending;
    bool changed;
  } kCases[] = {{Ending::kCommit, true}, {Ending::kRollback, false}, {Ending::kDestroy, false}};
  for (const auto& c : kCases) {
    TempDir tmp;
    const std::string dir = tmp / "project";
    ASSERT_TRUE(zu::ImportProject(dir, kTwoStoreProject, "project.json").ok);
    const std::string original = ExportHere(dir);
    {
      zu::ProjectRun run(dir);
      ASSERT_TRUE(run.Started()) << run.status().error;
      ASSERT_NO_FATAL_FAILURE(WriteBothStores(dir));
      // The run reads its own writes; another process sees none of them yet.
      const std::string inside = ExportHere(dir);
      EXPECT_NE(inside.find("\"EUR\""), std::string::npos);
      EXPECT_NE(inside.find("\"Steel\""), std::string::npos);
      EXPECT_EQ(ExportOf(dir), original);
      if (c.ending == Ending::kCommit) {
        EXPECT_TRUE(run.Commit().ok) << run.status().error;
      } else if (c.ending == Ending::kRollback) {
        run.Rollback();
      }
    }
    const std::string after = ExportOf(dir);
    if (c.changed) {
      EXPECT_NE(after.find("\"EUR\""), std::string::npos) << after;
      EXPECT_NE(after.find("\"Steel\""), std::string::npos) << after;
    } else {
      EXPECT_EQ(after, original);
    }
    EXPECT_EQ(ExportHere(dir), after);
  }
}

TEST(ProjectRunTest, AFailedWriteMakesTheWholeRunFail) {
#ifdef _WIN32
  GTEST_SKIP() << "the write is made to fail with a file-size limit, which Windows has not (the "
                  "fault switch's failed write is checked by the command runs below)";
#else
  TempDir tmp;
  const std::string dir = tmp / "project";
  ASSERT_TRUE(zu::ImportProject(dir, kTwoStoreProject, "project.json").ok);
  const std::string original = ExportOf(dir);
  zu::ProjectRun run(dir);
  ASSERT_TRUE(run.Started());
  auto flat_file = zu::StoreFile::Open(Joined(dir, "INDEXING.DAT"), false);
  auto std_store = zu::StoreFile::Open(Joined(dir, "STD"), false);
  // The flat file's journal cannot be written; the next write of the run,
  // with room again, must not reach the file either.
  const std::int64_t entry = flat_file->FindObject(zu::ObjectClass::kEntry, 24033, "Item 1");
  {
    ScopedFileSizeLimit full(1024);
    EXPECT_FALSE(flat_file->SaveFields(entry, {{"IxLocationDescription", zu::Value::Text("x")}}));
  }
  const std::int64_t record = std_store->FindObject(zu::ObjectClass::kRecord, kTCardRecord, "");
  EXPECT_FALSE(std_store->SaveFields(record, {{"Currency Symbol", zu::Value::Text("EUR")}}));
  const zu::Status committed = run.Commit();
  EXPECT_FALSE(committed.ok);
  EXPECT_EQ(committed.code, zu::StatusCode::kFailed);
  EXPECT_EQ(committed.error.rfind(dir +
                                      ": the project could not be written; nothing was changed (a "
                                      "write of the run failed: " +
                                      Joined(tmp / "project", "INDEXING.DAT") + ": ",
                                  0),
            0u)
      << committed.error;
  EXPECT_EQ(run.status().error, committed.error);
  EXPECT_EQ(ExportOf(dir), original);
#endif
}

TEST(ProjectRunTest, AFlatFileReplacedBetweenRunsIsTheOneTheNextRunWrites) {
#ifdef _WIN32
  GTEST_SKIP() << "the test renames over a store this process holds open, which Windows refuses "
                  "(an import there lets go of the old stores before its renames)";
#endif
  TempDir tmp;
  const std::string dir = tmp / "project";
  ASSERT_TRUE(zu::ImportProject(dir, kTwoStoreProject, "project.json").ok);
  {
    zu::ProjectRun run(dir);
    ASSERT_TRUE(run.Started()) << run.status().error;
    run.Rollback();
  }
  // The flat file alone is replaced; the standard-basis store stays open.
  ASSERT_TRUE(zu::ImportProject(tmp / "other", kTwoStoreProject, "project.json").ok);
  // Neither file may be held open here: Windows renames no file that is.
  zu::StoreFile::Forget(Joined(dir, "INDEXING.DAT"));
  zu::StoreFile::Forget(Joined(tmp / "other", "INDEXING.DAT"));
  std::filesystem::rename(Joined(tmp / "other", "INDEXING.DAT"), Joined(dir, "INDEXING.DAT"));
  zu::ProjectRun run(dir);
  ASSERT_TRUE(run.Started()) << run.status().error;
  ASSERT_NO_FATAL_FAILURE(WriteBothStores(dir));
  ASSERT_TRUE(run.Commit().ok) << run.status().error;
  EXPECT_NE(ExportOf(dir).find("\"Steel\""), std::string::npos);
}

TEST(ProjectRunTest, AStoreInWalModeIsRefused) {
  // In WAL mode SQLite does not commit attached files together.
  TempDir tmp;
  const std::string dir = tmp / "project";
  ASSERT_TRUE(zu::ImportProject(dir, kTwoStoreProject, "project.json").ok);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Joined(dir, "STD").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  const std::string original = ExportOf(dir);
  zu::ProjectRun run(dir);
  EXPECT_FALSE(run.Started());
  EXPECT_EQ(run.status().code, zu::StatusCode::kFailed);
  EXPECT_EQ(run.status().error, dir + ": INDEXING.DAT cannot be opened with the project (attach: " +
                                    Joined(dir, "INDEXING.DAT") +
                                    " is not a store that can be committed with " +
                                    Joined(dir, "STD") + ")");
  EXPECT_EQ(ExportOf(dir), original);
}

TEST(ProjectRunTest, ARunRolledBackCannotBeCommitted) {
  TempDir tmp;
  const std::string dir = tmp / "project";
  ASSERT_TRUE(zu::ImportProject(dir, kTwoStoreProject, "project.json").ok);
  zu::ProjectRun run(dir);
  ASSERT_TRUE(run.Started()) << run.status().error;
  EXPECT_TRUE(run.status().ok);
  run.Rollback();
  const zu::Status committed = run.Commit();
  EXPECT_FALSE(committed.ok);
  EXPECT_EQ(committed.code, zu::StatusCode::kFailed);
}

// A run replaces the project's files with its copies: a project kept
// private stays private.
TEST(ProjectRunTest, TheFilesARunPutsInPlaceKeepTheirPermissions) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no POSIX mode bits";
#else
  namespace fs = std::filesystem;
  TempDir tmp;
  const std::string dir = tmp / "project";
  ASSERT_TRUE(zu::ImportProject(dir, kTwoStoreProject, "project.json").ok);
  const fs::perms kPrivate = fs::perms::owner_read | fs::perms::owner_write;
  for (const char* name : {"STD", "INDEXING.DAT"}) fs::permissions(Joined(dir, name), kPrivate);
  {
    zu::ProjectRun run(dir);
    ASSERT_TRUE(run.Started()) << run.status().error;
    auto std_store = zu::StoreFile::Open(Joined(dir, "STD"), false);
    ASSERT_TRUE(std_store);
    const std::int64_t record = std_store->FindObject(zu::ObjectClass::kRecord, kTCardRecord, "");
    ASSERT_TRUE(std_store->SaveFields(record, {{"Currency Symbol", zu::Value::Text("EUR")}}));
    ASSERT_TRUE(run.Commit().ok) << run.status().error;
  }
  EXPECT_NE(ExportOf(dir).find("\"EUR\""), std::string::npos);
  for (const char* name : {"STD", "INDEXING.DAT"})
    EXPECT_EQ(fs::status(Joined(dir, name)).permissions() & fs::perms::all, kPrivate) << name;
#endif
}

TEST(ProjectRunTest, ADirectoryWithoutAProjectHasNothingToGuard) {
  TempDir tmp;
  zu::ProjectRun run(tmp / "nowhere");
  EXPECT_TRUE(run.Started());
  EXPECT_TRUE(run.Commit().ok);
  EXPECT_FALSE(std::filesystem::exists(tmp / "nowhere"));
}

// ---- the commands, as processes ----

constexpr const char* kPlant = "GERMANY";
constexpr const char* kEngr = "UNITED KINGDOM";

class ProjectCommandRunTest : public zel_test::SampleProjectSuite {
 protected:
  // A fresh copy of the sample project.
  std::string FreshProject(const std::string& name = "project") {
    const std::string dir = tmp_ / name;
    FreshCopy(dir);
    return dir;
  }
  RunResult Relocate(const std::string& dir, const std::string& plant = kPlant,
                     const std::string& engr = kEngr) {
    return RunZel({"--cache-dir", Cache(), "relocate", dir, "--plant", plant, "--engr", engr}, "",
                  tmp_.path());
  }
  RunResult Scale(const std::string& dir) {
    return RunZel({"--cache-dir", Cache(), "scale", dir, "--money", "1.25", "--manhours", "0.8",
                   "--capacity", "2"},
                  "", tmp_.path());
  }
  RunResult Command(const std::string& which, const std::string& dir) {
    return which == "relocate" ? Relocate(dir) : Scale(dir);
  }
  static std::string LastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
    return trimmed.substr(trimmed.rfind('\n') + 1);
  }

  TempDir tmp_;
};

TEST_F(ProjectCommandRunTest, AFailedWriteLeavesTheProjectAsItWasAndFails) {
  ZEL_SKIP_WITHOUT_FAULT_SWITCHES();
  // Writes early, in the middle and late in each run (a relocation of the
  // sample project makes over a hundred).
  static const struct {
    const char* command;
    const char* write;
  } kCases[] = {{"relocate", "1"},   {"relocate", "2"}, {"relocate", "60"},
                {"relocate", "120"}, {"scale", "1"},    {"scale", "5"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.command) + " write " + c.write);
    const std::string dir = FreshProject(std::string(c.command) + c.write);
    RunResult run;
    {
      ScopedEnv fault("ZEL_FAULT_FAIL_WRITE", c.write);
      run = Command(c.command, dir);
    }
    EXPECT_EQ(run.status, 1);
    const std::string prefix =
        "zel: " + dir +
        ": the project could not be written; nothing was changed (a write of the "
        "run failed: " +
        dir + zel_test::kPathSeparator;
    const std::string line = LastLine(run.err);
    EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
    EXPECT_NE(line.find(": write: database or disk is full (fault switch))"), std::string::npos)
        << line;
    EXPECT_EQ(ExportOf(dir), *original_);
  }
  // The first write of a relocation is to the standard-basis store.
  const std::string dir = FreshProject("first");
  ScopedEnv fault("ZEL_FAULT_FAIL_WRITE", "1");
  EXPECT_EQ(LastLine(Relocate(dir).err),
            "zel: " + dir +
                ": the project could not be written; nothing was changed (a write of "
                "the run failed: " +
                Joined(dir, "STD") +
                ": write: database or disk is full (fault switch)); the report " +
                (tmp_ / "ZelReport.txt") + " was left as it was");
}

TEST_F(ProjectCommandRunTest, AFullDiskLeavesTheProjectAsItWasAndFails) {
#ifdef _WIN32
  GTEST_SKIP() << "a full disk is simulated with a file-size limit, which Windows has not";
#else
  const auto store_size = std::filesystem::file_size(*data_ / "sample/STD");
  // Limits below the journal a run needs, and one below the store's own size
  // (its last pages cannot be written back at the commit).
  const rlim_t kLimits[] = {2048, 8192, 20480, static_cast<rlim_t>(store_size - 4096)};
  for (const rlim_t limit : kLimits) {
    for (const char* command : {"relocate", "scale"}) {
      SCOPED_TRACE(std::string(command) + " limit " + std::to_string(limit));
      const std::string dir = FreshProject(std::string(command) + std::to_string(limit));
      RunResult run;
      {
        ScopedFileSizeLimit full(limit);
        run = Command(command, dir);
      }
      EXPECT_EQ(run.status, 1) << run.err;
      // The report, written first, or the project's journal meets the limit
      // first; either way the run says so and changes nothing.
      const std::string line = LastLine(run.err);
      const bool report_cut =
          line.rfind("zel: " + dir + ": the report could not be written in full in ", 0) == 0;
      const bool project_cut =
          line.rfind("zel: " + dir + ": the project could not be written; nothing was changed (",
                     0) == 0;
      EXPECT_TRUE(report_cut || project_cut) << line;
      if (limit < 20000) {
        EXPECT_TRUE(report_cut) << "a cut report passed unseen: " << line;
      }
      EXPECT_NE(line.find("nothing was changed"), std::string::npos) << line;
      EXPECT_EQ(ExportOf(dir), *original_);
    }
  }
#endif
}

TEST_F(ProjectCommandRunTest, AFailureAfterTheCommitPointSaysTheProjectWasChanged) {
  // The directory's sync after the super-journal is deleted (the commit point
  // of a run over both files) reports EIO: the run is committed, and the
  // command says so instead of "nothing was changed".
  for (const char* command : {"relocate", "scale"}) {
    SCOPED_TRACE(command);
    const std::string completed_dir = FreshProject(std::string(command) + "-completed");
    ASSERT_EQ(Command(command, completed_dir).status, 0);
    const std::string dir = FreshProject(command);
    RunResult run;
    {
      ScopedEnv fault("ZEL_FAULT_DIR_SYNC_EIO", "1");
      run = Command(command, dir);
    }
    EXPECT_EQ(run.status, 1);
    const std::string line = LastLine(run.err);
    EXPECT_EQ(line.rfind("zel: " + dir +
                             ": the project was changed: the run is complete in both files, but "
                             "the system reported a failure after the commit (COMMIT: disk I/O "
                             "error); the change may not survive",
                         0),
              0u)
        << line;
    EXPECT_EQ(run.err.find("nothing was changed"), std::string::npos) << run.err;
    EXPECT_EQ(ExportOf(dir), ExportOf(completed_dir));
  }
}

TEST_F(ProjectCommandRunTest, ASecondProcessWaitsABoundedTimeAndFails) {
  const std::string dir = FreshProject();
  {
    zu::ProjectRun holder(dir);
    ASSERT_TRUE(holder.Started()) << holder.status().error;
    const std::string waiting = "zel: " + dir + " is in use by another run (pid " +
                                std::to_string(getpid()) + "); waiting...\n";
    auto in_use = [&](const char* seconds) {
      return "zel: " + dir + ": the project is in use by another process; waited " + seconds +
             " for it, nothing was changed\n";
    };
    // The default wait, and a wait given on the command line.
    RunResult run = Relocate(dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, waiting + in_use("10 seconds"));
    run = RunZel({"--cache-dir", Cache(), "scale", dir, "--money", "1.25", "--manhours", "0.8",
                  "--capacity", "2", "--wait", "1"},
                 "", tmp_.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, waiting + in_use("1 second"));
    // An import does not swap the files out from under a run either.
    const RunResult import =
        RunZel({"project", "import", dir, zel_test::kSampleProject, "--wait", "1"});
    EXPECT_EQ(import.status, 1);
    EXPECT_EQ(import.err,
              waiting + "zel: " + zel_test::kSampleProject + ": " + in_use("1 second").substr(5));
    EXPECT_EQ(ExportOf(dir), *original_);
  }
  // Free again, the project relocates.
  const RunResult run = Relocate(dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ExportOf(dir), *original_);
}

TEST_F(ProjectCommandRunTest, ReadersOfAProjectLockedForTheirWholeWaitSayItIsBusy) {
  // A process holds the exclusive lock of "STD" (as a commit does, or a
  // writer of another make that spills its pages) for longer than a reader
  // waits: every reader says the project is busy, never that there is none.
  const std::string dir = FreshProject();
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(Joined(dir, "STD").c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const std::vector<std::vector<std::string>> readers = {
      {"project", "export", dir},
      {"--cache-dir", Cache(), "multipliers", dir, "--plant", "36", "--engr", "41"},
      {"--cache-dir", Cache(), "compare", dir},
      {"--cache-dir", Cache(), "currency", "GERMANY", "--project", dir}};
  std::vector<std::future<RunResult>> runs;
  for (const auto& args : readers)
    runs.push_back(std::async(std::launch::async, [args] { return RunZel(args); }));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(readers[i][readers[i][0] == "project" ? 1 : 2]);
    const RunResult run = runs[i].get();
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("zel: " + Joined(dir, "STD") +
                           ": the project is busy: another process kept it locked for 10 "
                           "seconds (database is locked)"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("no project"), std::string::npos) << run.err;
  }
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_EQ(ExportOf(dir), *original_);
}

TEST_F(ProjectCommandRunTest, TwoRelocationsAtOnceRunOneAfterTheOther) {
  // The two orders, run one after the other on copies.
  const std::string first = FreshProject("germany-then-japan");
  ASSERT_EQ(Relocate(first, "GERMANY", "GERMANY").status, 0);
  ASSERT_EQ(Relocate(first, "JAPAN - EAST", "JAPAN - EAST").status, 0);
  const std::string second = FreshProject("japan-then-germany");
  ASSERT_EQ(Relocate(second, "JAPAN - EAST", "JAPAN - EAST").status, 0);
  ASSERT_EQ(Relocate(second, "GERMANY", "GERMANY").status, 0);
  const std::string one_order = ExportOf(first), other_order = ExportOf(second);
  ASSERT_NE(one_order, other_order);

  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::string dir = FreshProject("both" + std::to_string(attempt));
    std::filesystem::create_directories(tmp_ / "a");
    std::filesystem::create_directories(tmp_ / "b");
    const pid_t a = zel_test::SpawnZel(
        {"--cache-dir", Cache(), "relocate", dir, "--plant", "GERMANY", "--engr", "GERMANY"},
        tmp_ / "a");
    const pid_t b = zel_test::SpawnZel({"--cache-dir", Cache(), "relocate", dir, "--plant",
                                        "JAPAN - EAST", "--engr", "JAPAN - EAST"},
                                       tmp_ / "b");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(zel_test::WaitStatus(a), 0);
    EXPECT_EQ(zel_test::WaitStatus(b), 0);
    const std::string both = ExportOf(dir);
    EXPECT_TRUE(both == one_order || both == other_order) << both;
  }
}

TEST_F(ProjectCommandRunTest, ARunThatWaitedWritesTheFilesAnImportPutInPlace) {
#ifdef _WIN32
  GTEST_SKIP() << "the test renames over a store this process holds open, which Windows refuses "
                  "(an import there lets go of the old stores before its renames)";
#endif
  // The project an import puts in place: the sample moved to Japan.
  const std::string replacement = FreshProject("replacement");
  ASSERT_EQ(Relocate(replacement, "JAPAN - EAST", "JAPAN - EAST").status, 0);
  const std::string expected_dir = FreshProject("expected");
  CopyProject(replacement, expected_dir);
  ASSERT_EQ(Relocate(expected_dir).status, 0);
  const std::string expected = ExportOf(expected_dir);

  const std::string dir = FreshProject();
  pid_t relocation = -1;
  {
    zu::ProjectRun holder(dir);
    ASSERT_TRUE(holder.Started()) << holder.status().error;
    relocation = zel_test::SpawnZel(
        {"--cache-dir", Cache(), "relocate", dir, "--plant", kPlant, "--engr", kEngr}, tmp_.path());
    ASSERT_GT(relocation, 0);
    // Give the relocation time to open the old files and wait for their
    // lock; then swap the files as an import does, under the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const char* name : {kStandardBasisStore, kFlatFileName}) {
      std::filesystem::copy_file(Joined(replacement, name),
                                 Joined(dir, std::string(name) + ".new"));
      std::filesystem::rename(Joined(dir, std::string(name) + ".new"), Joined(dir, name));
    }
  }
  EXPECT_EQ(zel_test::WaitStatus(relocation), 0);
  // Its writes went to the files that are the project now, not to the old ones.
  EXPECT_EQ(ExportOf(dir), expected);
}

}  // namespace
