// Edits of the relocation database (relocdb import, import-table, set-rates)
// run through the built tool at once and killed at random moments: every edit
// that exits 0 is in the final database, one that waited too long changed
// nothing, a killed one leaves the old or the new database, and the next edit
// removes whatever a killed one left.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/relocdb_generator.h"
#include "host/cache_dir_lock.h"
#include "host/services.h"
#include "relocdb/location_table.h"
#include "support/environment.h"
#include "support/reliability_support.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using Rows = std::vector<std::vector<std::string>>;
using zel_test::ReadFile;
using zel_test::RunResult;
using zel_test::RunZel;
using zel_test::TempDir;
using zel_test::WriteFile;

constexpr const char* kRateColumn = "TCard_GpCurrencyConversionRate_US";

// One edit of a trial and what it must have done when it exits 0.
struct Edit {
  enum Kind { kSetRate, kAddLocation, kImport } kind;
  std::string location;  // the location whose rate is set, or that is added
  double rate = 0;       // the rate set
  double wait = -1;      // --wait; below 0: the default
  std::string file;      // the table or interchange file it reads
  std::string marker;    // kImport: an object only its file holds
  RunResult result;
};

class RelocdbEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const RunResult db = Zel({"import", zel_test::kSampleRelocDb});
    ASSERT_EQ(db.status, 0) << db.err;
    const RunResult exported = Zel({"export-table", dir_ / "shipped.csv"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    std::vector<int> lines;
    std::string error;
    ASSERT_TRUE(zel_relocdb::ReadCsv(ReadFile(dir_ / "shipped.csv"), shipped_, lines, error));
  }

  std::string Cache() const { return dir_ / "cache"; }
  std::string Store() const { return dir_ / "cache/ZEL"; }
  RunResult Zel(std::vector<std::string> args, const std::string& cache = "") const {
    args.insert(args.begin(), {"--cache-dir", cache.empty() ? Cache() : cache, "relocdb"});
    return RunZel(args);
  }

  // The database as a table: every location's row by name.
  Rows Table(const std::string& cache = "") const {
    const std::string file = dir_ / "final.csv";
    const RunResult run = Zel({"export-table", file}, cache);
    EXPECT_EQ(run.status, 0) << run.err;
    Rows rows;
    std::vector<int> lines;
    std::string error;
    EXPECT_TRUE(zel_relocdb::ReadCsv(ReadFile(file), rows, lines, error)) << error;
    return rows;
  }
  static const std::vector<std::string>* RowOf(const Rows& table, const std::string& name) {
    for (const auto& row : table)
      if (!row.empty() && row[0] == name) return &row;
    return nullptr;
  }
  static std::size_t Column(const Rows& table, const std::string& name) {
    return std::find(table[0].begin(), table[0].end(), name) - table[0].begin();
  }
  static double RateOf(const Rows& table, const std::string& location) {
    const auto* row = RowOf(table, location);
    return row ? std::stod((*row)[Column(table, kRateColumn)]) : NAN;
  }

  // The arguments of an edit.
  std::vector<std::string> Arguments(const Edit& edit) const {
    std::vector<std::string> args = {"--cache-dir", Cache(), "relocdb"};
    args.push_back(edit.kind == Edit::kSetRate       ? "set-rates"
                   : edit.kind == Edit::kAddLocation ? "import-table"
                                                     : "import");
    args.push_back(edit.file);
    if (edit.wait >= 0) {
      std::ostringstream seconds;
      seconds << edit.wait;
      args.insert(args.end(), {"--wait", seconds.str()});
    }
    return args;
  }

  // Writes the file an edit reads.
  void WriteInput(Edit& edit, const std::string& name) const {
    edit.file = dir_ / name;
    if (edit.kind == Edit::kSetRate) {
      std::ostringstream rate;
      rate.precision(12);
      rate << edit.rate;
      WriteFile(edit.file, "location,rate,base\n" + edit.location + "," + rate.str() + ",US\n");
    } else if (edit.kind == Edit::kAddLocation) {
      std::vector<std::string> row = *RowOf(shipped_, "NORWAY");
      row[0] = edit.location;
      row[1] = std::to_string(100 + next_code_++);
      WriteFile(edit.file, zel_relocdb::WriteCsv({shipped_[0], row}));
    }
  }

  // Checks that no edit left anything beside the store.
  void ExpectNothingLeft() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Cache())) {
      const std::string name = entry.path().filename().string();
      if (!zel_test::IsFolderLockFile(name)) names.push_back(name);
    }
    EXPECT_EQ(names, std::vector<std::string>{"ZEL"});
  }

  TempDir dir_;
  Rows shipped_;
  mutable int next_code_ = 0;
};

std::string Hash(const std::string& path) {
  return std::to_string(std::hash<std::string>{}(ReadFile(path)));
}

// The imports of a trial carry every other edit of the trial already applied,
// so that whichever order the edits take, each that exits 0 must show in the
// final database; the import's own marker shows that it was not lost either.
TEST_F(RelocdbEditTest, ConcurrentEditsLoseNoUpdateAndThoseThatWaitTooLongChangeNothing) {
  const std::vector<std::string> rated = {"GERMANY", "FRANCE", "ITALY", "SPAIN"};
  constexpr int kTrials = 20;
  int succeeded = 0, timed_out = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    // Trials of three kinds: free-for-all edits; the same with a whole import
    // among them; edits started while the test itself holds the lock, some
    // with a wait too short for it.
    const int kind = trial % 3;
    const int count = 2 + (trial / 3) % 3;
    std::vector<Edit> edits;
    for (int e = 0; e < count; ++e) {
      Edit edit;
      if (kind == 1 && e == 0) {
        edit.kind = Edit::kImport;
        edit.marker = "TRIAL MARKER " + std::to_string(trial);
      } else if (e == count - 1 && count > 2) {
        edit.kind = Edit::kAddLocation;
        edit.location = "TRIAL " + std::to_string(trial);
      } else {
        edit.kind = Edit::kSetRate;
        edit.location = rated[e % rated.size()];
        edit.rate = 1 + trial / 100.0 + e / 1000.0;
      }
      // With the lock held for three seconds (long enough for every edit to start
      // and find it held, even on a loaded machine): every other edit cannot wait that
      // long, the rest can; in trial 2 none can.
      if (kind == 2) edit.wait = (trial == 2 || e % 2 == 0) ? 0.2 : 30;
      WriteInput(edit, "edit-" + std::to_string(e) + ".in");
      edits.push_back(edit);
    }
    for (Edit& edit : edits) {
      if (edit.kind != Edit::kImport) continue;
      // The import's file: the database as it is, every other edit applied in
      // turn on a scratch copy, and the marker.
      const std::string scratch = dir_ / "scratch";
      fs::remove_all(scratch);
      const std::string now = Zel({"export"}).out;
      WriteFile(dir_ / "now.json", now);
      ASSERT_EQ(Zel({"import", dir_ / "now.json"}, scratch).status, 0);
      for (const Edit& other : edits) {
        if (&other == &edit) continue;
        std::vector<std::string> args = Arguments(other);
        args[1] = scratch;
        ASSERT_EQ(RunZel(args).status, 0);
      }
      json document = json::parse(Zel({"export"}, scratch).out);
      document["objects"][edit.marker] = {{"Trial", trial}};
      edit.file = dir_ / "import.json";
      WriteFile(edit.file, document.dump());
    }
    const std::string before = Hash(Store());
    const Rows table_before = Table();

    std::unique_ptr<zu::CacheDirLock> held;
    if (kind == 2) {
      held = std::make_unique<zu::CacheDirLock>(Cache(), "the test's hold", 0);
      ASSERT_TRUE(held->held());
    }
    std::vector<std::thread> running;
    for (Edit& edit : edits)
      running.emplace_back([this, &edit] { edit.result = RunZel(Arguments(edit)); });
    if (held) {
      std::this_thread::sleep_for(std::chrono::seconds(3));
      held.reset();
    }
    for (std::thread& thread : running) thread.join();

    const Rows table = Table();
    const std::string objects = Zel({"export"}).out;
    bool any_succeeded = false;
    for (const Edit& edit : edits) {
      SCOPED_TRACE(edit.file + ": " + edit.result.err);
      if (edit.result.status == 0) {
        any_succeeded = true;
        ++succeeded;
        if (edit.kind == Edit::kSetRate) {
          EXPECT_DOUBLE_EQ(RateOf(table, edit.location), edit.rate);
        }
        if (edit.kind == Edit::kAddLocation) {
          EXPECT_NE(RowOf(table, edit.location), nullptr);
        }
        if (edit.kind == Edit::kImport) {
          EXPECT_NE(objects.find("\"" + edit.marker + "\""), std::string::npos);
        }
        continue;
      }
      // Only an edit that could not wait long enough fails, and it says so.
      ++timed_out;
      EXPECT_EQ(edit.result.status, 1);
      EXPECT_EQ(edit.wait, 0.2);
      EXPECT_NE(edit.result.err.find(Store() + " is in use by another edit (pid " +
                                     std::to_string(zel_test::OwnProcessId()) + "); waiting..."),
                std::string::npos);
      EXPECT_NE(edit.result.err.find("waited 0.2 seconds for it, nothing was changed"),
                std::string::npos);
      if (edit.kind == Edit::kSetRate) {
        EXPECT_DOUBLE_EQ(RateOf(table, edit.location), RateOf(table_before, edit.location));
      }
      if (edit.kind == Edit::kAddLocation) {
        EXPECT_EQ(RowOf(table, edit.location), nullptr);
      }
    }
    if (!any_succeeded) {
      EXPECT_EQ(Hash(Store()), before);
    }
    ExpectNothingLeft();
  }
  std::printf("concurrent edits: %d trials, %d edits applied, %d waited too long\n", kTrials,
              succeeded, timed_out);
  EXPECT_GT(timed_out, 0);
}

// Kills edits at random moments, a third on a database of thousands of
// locations (an edit of several hundred milliseconds): the database is then
// the old or the new one, and after one more edit nothing is left of the
// killed one.
TEST_F(RelocdbEditTest, AKilledEditLeavesTheOldOrTheNewDatabaseAndTheNextEditClearsUp) {
  std::string generated;
  {
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(
        zel_bench::WriteGeneratedRelocDB(ReadFile(zel_test::kSampleRelocDb), 4000, out, error))
        << error;
    WriteFile(dir_ / "large.json", out.str());
  }
  std::mt19937 random(26);
  constexpr int kKills = 24;
  int old_kept = 0, new_placed = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    const bool large = kill % 3 == 0;
    ASSERT_EQ(Zel({"import", large ? dir_ / "large.json" : zel_test::kSampleRelocDb}).status, 0);
    const std::string old_db = Zel({"export"}).out;
    Edit edit;
    edit.kind = kill % 4 == 3 ? Edit::kAddLocation : Edit::kSetRate;
    edit.location = edit.kind == Edit::kSetRate ? "GERMANY" : "KILLED " + std::to_string(kill);
    edit.rate = 2 + kill / 100.0;
    WriteInput(edit, "kill.in");
    if (kill % 4 == 1) {  // a whole import of the other database
      edit.kind = Edit::kImport;
      edit.file = large ? zel_test::kSampleRelocDb : dir_ / "large.json";
    }

    // How long the edit takes uninterrupted, on a copy, and what it makes.
    const std::string copy = dir_ / "copy";
    fs::remove_all(copy);
    WriteFile(dir_ / "old.json", old_db);
    ASSERT_EQ(Zel({"import", dir_ / "old.json"}, copy).status, 0);
    std::vector<std::string> args = Arguments(edit);
    args[1] = copy;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunZel(args).status, 0);
    const auto took = std::chrono::steady_clock::now() - start;
    const std::string new_db = Zel({"export"}, copy).out;

    const pid_t pid = zel_test::SpawnZel(Arguments(edit), dir_.path());
    ASSERT_GT(pid, 0);
    const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(took) *
                       std::uniform_real_distribution<double>(0.0, 1.1)(random);
    std::this_thread::sleep_for(delay);
    zel_test::KillZel(pid);
    zel_test::WaitStatus(pid);

    const std::string after = Zel({"export"}).out;
    EXPECT_TRUE(after == old_db || after == new_db);
    (after == old_db ? old_kept : new_placed) += 1;

    // What killed edits of earlier versions left, under the killed process's
    // number, goes too.
    if (kill % 2 == 0) {
      for (const char* suffix : {".edit-", ".import-"}) {
        WriteFile(Store() + suffix + std::to_string(pid), "left");
        WriteFile(Store() + suffix + std::to_string(pid) + "-journal", "left");
      }
    }
    // One more edit clears whatever the killed one left.
    Edit next;
    next.kind = Edit::kSetRate;
    next.location = "FRANCE";
    next.rate = 3 + kill / 100.0;
    WriteInput(next, "next.in");
    const RunResult cleared = RunZel(Arguments(next));
    EXPECT_EQ(cleared.status, 0) << cleared.err;
    ExpectNothingLeft();
  }
  std::printf("database edit kills: %d, old database kept %d, new placed %d\n", kKills, old_kept,
              new_placed);
}

// Without a chosen cache directory the guide's example edits the user's own
// copy: the shipped (build's sample) database is byte for byte as it was, the
// copy is made once and said so once, and lookups read it from then on.
TEST_F(RelocdbEditTest, WithoutACacheDirEditsGoToTheUsersOwnCopyAndTheShippedDataStays) {
  if (std::string(zel_test::kUserDataHome) != "XDG_DATA_HOME")
    GTEST_SKIP() << "the user's data folder is found through XDG_DATA_HOME and HOME on Linux only";
  struct Case {
    const char* name;
    bool xdg;  // XDG_DATA_HOME set, or HOME only
  };
  for (const Case c : {Case{"XDG_DATA_HOME", true}, Case{"HOME", false}}) {
    SCOPED_TRACE(c.name);
    TempDir home;
    zel_test::ScopedEnv no_cache("ZEL_SYSTEM_CACHE_DIR", "");
    zel_test::ScopedEnv home_env("HOME", home.path());
    std::optional<zel_test::ScopedEnv> xdg;
    if (c.xdg)
      xdg.emplace("XDG_DATA_HOME", home / "data");
    else
      zel_test::UnsetEnvironment("XDG_DATA_HOME");
    const std::string own = c.xdg ? home / "data/zel" : home / ".local/share/zel";
    const std::string shipped = std::string(zu::SampleDataDir()) + "/ZEL";
    const std::string shipped_before = Hash(shipped);

    Edit add;
    add.kind = Edit::kAddLocation;
    add.location = "ICELAND";
    WriteInput(add, "iceland.csv");
    const RunResult dry = RunZel({"relocdb", "import-table", "--dry-run", add.file});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_NE(dry.err.find("1 location to add: ICELAND"), std::string::npos) << dry.err;
    EXPECT_NE(dry.err.find("(dry run: the relocation database " + shipped + " is unchanged)"),
              std::string::npos)
        << dry.err;
    EXPECT_FALSE(fs::exists(own));

    const RunResult added = RunZel({"relocdb", "import-table", add.file});
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.err, "zel: using your own copy of the relocation database in " + own +
                             "\nzel: " + add.file +
                             ": 1 location added: ICELAND, 0 changed, 0 left alone\n");
    EXPECT_EQ(fs::status(own).permissions(), fs::perms::owner_all);
    WriteFile(dir_ / "rates.csv", "location,rate,base\nICELAND,139.5,US\n");
    const RunResult rated = RunZel({"relocdb", "set-rates", dir_ / "rates.csv"});
    EXPECT_EQ(rated.status, 0) << rated.err;
    EXPECT_EQ(rated.err.find("using your own copy"), std::string::npos) << rated.err;
    const RunResult listed = RunZel({"locations"});
    EXPECT_NE(listed.out.find("ICELAND"), std::string::npos) << listed.out;
    Rows table = Table(own);
    EXPECT_DOUBLE_EQ(RateOf(table, "ICELAND"), 139.5);
    EXPECT_EQ(Hash(shipped), shipped_before);
    EXPECT_FALSE(fs::exists(fs::path(shipped).parent_path() / "CURRENCY.DAT"));
  }
}

// A database that is there but cannot be opened is never taken for one still
// to be made: import-table (which makes a missing one) refuses it and leaves
// it as it was.
TEST_F(RelocdbEditTest, ADatabaseThatCannotBeOpenedIsNeverTakenForAMissingOne) {
  Edit add;
  add.kind = Edit::kAddLocation;
  add.location = "ICELAND";
  WriteInput(add, "iceland.csv");
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"a link to itself (stat fails, ELOOP)",
       [](const std::string& store) {
         std::error_code error;
         fs::create_symlink(store, store, error);
       }},
      {"not a store", [](const std::string& store) { WriteFile(store, "not a database at all"); }},
      {"a directory", [](const std::string& store) { fs::create_directory(store); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string cache = dir_ / "broken";
    fs::remove_all(cache);
    fs::create_directories(cache);
    const std::string store = zel_test::Joined(cache, "ZEL");
    c.make(store);
    const auto type = fs::symlink_status(store).type();
    // Windows lets only privileged users make links (and Wine none at all).
    if (type == fs::file_type::not_found) continue;
    for (const char* command : {"import-table", "set-rates"}) {
      const RunResult run = RunZel({"--cache-dir", cache, "relocdb", command, add.file});
      EXPECT_NE(run.status, 0) << run.err;
      EXPECT_NE(run.err.find("zel: relocation database " + store), std::string::npos) << run.err;
      EXPECT_EQ(fs::symlink_status(store).type(), type);
    }
  }
}

}  // namespace
