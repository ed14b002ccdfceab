// A project's history: runs recorded in their own commit, taken back and
// re-applied byte for byte, refused when a value changed since, kept through
// export and import, and an undo killed at random moments never half done.
#include "api/project_history.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "pages/changes.h"
#include "support/reliability_support.h"
#include "support/test_support.h"

namespace {

using nlohmann::ordered_json;
using zel_test::ReadFile;
using zel_test::RunResult;
using zel_test::RunZel;
using zel_test::TempDir;

class ProjectHistoryTest : public zel_test::SampleProjectSuite {
 protected:
  std::string FreshProject() {
    const std::string dir = tmp_ / ("project" + std::to_string(++projects_));
    FreshCopy(dir);
    return dir;
  }
  static std::string Contents(const std::string& dir) {
    const RunResult run = RunZel({"project", "export", dir, "--no-history"});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }
  static std::string WithHistory(const std::string& dir) {
    const RunResult run = RunZel({"project", "export", dir});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }
  static RunResult Zel(std::vector<std::string> args) {
    args.insert(args.begin(), {"--cache-dir", Cache()});
    return RunZel(args);
  }
  static void Ok(const std::vector<std::string>& args) {
    const RunResult run = Zel(args);
    ASSERT_EQ(run.status, 0) << run.err;
  }
  static ordered_json History(const std::string& dir) {
    const RunResult run = RunZel({"history", dir, "--format", "json"});
    EXPECT_EQ(run.status, 0) << run.err;
    return ordered_json::parse(run.out);
  }
  // Steps that move the project: two relocations with a scaling between.
  static std::vector<std::vector<std::string>> Steps(const std::string& dir) {
    return {{"relocate", dir, "--plant", "GERMANY", "--engr", "GERMANY", "--quiet"},
            {"scale", dir, "--money", "1.5", "--manhours", "1.2", "--capacity", "1.1", "--quiet"},
            {"relocate", dir, "--plant", "UNITED KINGDOM", "--quiet"}};
  }

  TempDir tmp_;
  int projects_ = 0;
};

TEST_F(ProjectHistoryTest, UndoReturnsToEveryEarlierExportAndRedoWalksForward) {
  const std::string dir = FreshProject();
  std::vector<std::string> exports = {Contents(dir)};
  for (const auto& step : Steps(dir)) {
    Ok(step);
    exports.push_back(Contents(dir));
    ASSERT_NE(exports.back(), exports[exports.size() - 2]);
  }
  for (int i = 2; i >= 0; --i) {
    Ok({"undo", dir});
    EXPECT_EQ(Contents(dir), exports[i]) << "after undoing back to step " << i;
  }
  const RunResult nothing = Zel({"undo", dir});
  EXPECT_NE(nothing.status, 0);
  EXPECT_NE(nothing.err.find("no run to undo"), std::string::npos) << nothing.err;
  EXPECT_EQ(Contents(dir), exports[0]);
  // After undoing every run the project exports as it was imported.
  EXPECT_EQ(Contents(dir), *original_);
  for (int i = 1; i <= 3; ++i) {
    Ok({"redo", dir});
    EXPECT_EQ(Contents(dir), exports[i]) << "after redoing step " << i;
  }
  EXPECT_NE(Zel({"redo", dir}).status, 0);
  // Every run, undo and redo is an entry, newest first.
  const ordered_json history = History(dir);
  std::vector<std::string> commands;
  for (const ordered_json& entry : history) commands.push_back(entry["command"]);
  EXPECT_EQ(commands,
            (std::vector<std::string>{"redo", "redo", "redo", "undo", "undo", "undo", "relocate",
                                      "scale", "relocate", "project import"}));
  EXPECT_EQ(history[3]["undoes"], ordered_json::array({2}));
  EXPECT_EQ(history[0]["redoes"], ordered_json::array({4}));
}

// The project as it stood after each entry, as a comparison of DIR@N reads
// it: the export of that moment.
TEST_F(ProjectHistoryTest, TheProjectAfterEachEntryIsTheExportOfThatMoment) {
  const std::string dir = FreshProject();
  std::vector<std::string> exports = {Contents(dir)};
  for (const auto& step : Steps(dir)) {
    Ok(step);
    exports.push_back(Contents(dir));
  }
  Ok({"undo", dir});
  exports.push_back(Contents(dir));
  for (long long n = 1; n <= 5; ++n) {
    ordered_json document;
    const zel_api::Outcome outcome = zel_api::ProjectAfterEntry(dir, n, document);
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(document.dump(2) + "\n", exports[n - 1]) << "after entry " << n;
  }
  ordered_json none;
  EXPECT_EQ(zel_api::ProjectAfterEntry(dir, 6, none).status, ZEL_NOT_FOUND);
}

TEST_F(ProjectHistoryTest, UndoToTakesBackEveryLaterRunInOneStep) {
  const std::string dir = FreshProject();
  const std::vector<std::vector<std::string>> steps = Steps(dir);
  Ok(steps[0]);
  const std::string after_first = Contents(dir);
  Ok(steps[1]);
  Ok(steps[2]);
  Ok({"undo", dir, "--to", "2"});
  EXPECT_EQ(Contents(dir), after_first);
  const ordered_json history = History(dir);
  EXPECT_EQ(history[0]["undoes"], ordered_json::array({4, 3}));
  Ok({"redo", dir, "--to", "4"});
  Ok({"undo", dir, "--to", "1"});
  EXPECT_EQ(Contents(dir), *original_);
}

// Sets the stored text of a T card field behind the tool's back, as another
// program editing the store would.
void EditTCardField(const std::string& dir, const std::string& field, const std::string& text) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir + "/STD").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* update = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "UPDATE fields SET text = ?1 WHERE name = ?2 AND object IN "
                               "(SELECT id FROM objects WHERE class = 1 AND type = 2230)",
                               -1, &update, nullptr),
            SQLITE_OK);
  sqlite3_bind_text(update, 1, text.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(update, 2, field.c_str(), -1, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
  EXPECT_EQ(sqlite3_changes(db), 1);
  sqlite3_finalize(update);
  sqlite3_close(db);
}

TEST_F(ProjectHistoryTest, UndoRefusesAValueChangedSinceAndForceRestores) {
  const std::string dir = FreshProject();
  Ok(Steps(dir)[0]);
  EditTCardField(dir, "Currency Symbol", "XYZ");
  const std::string edited = WithHistory(dir);
  const RunResult refused = Zel({"undo", dir});
  EXPECT_EQ(refused.status, 1) << refused.err;
  EXPECT_NE(refused.err.find("\"Currency Symbol\" was changed since"), std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("XYZ"), std::string::npos) << refused.err;
  EXPECT_EQ(WithHistory(dir), edited) << "a refused undo changes nothing, its history neither";
  Ok({"undo", dir, "--force"});
  EXPECT_EQ(Contents(dir), *original_);
}

TEST_F(ProjectHistoryTest, HistorySurvivesExportAndImport) {
  const std::string dir = FreshProject();
  Ok(Steps(dir)[0]);
  const std::string exported = WithHistory(dir);
  const ordered_json document = ordered_json::parse(exported);
  ASSERT_TRUE(document.contains("history"));
  EXPECT_EQ(document["history"].size(), 2u);
  // Without the history the export is the project's contents alone.
  ordered_json without = document;
  without.erase("history");
  EXPECT_EQ(without.dump(2) + "\n", Contents(dir));

  const std::string file = tmp_ / "with-history.json";
  zel_test::WriteFile(file, exported);
  const std::string copy = tmp_ / "imported";
  ASSERT_EQ(RunZel({"project", "import", copy, file}).status, 0);
  // A file that carries a history goes on with it: the copy exports as the
  // file, and its runs can be taken back there.
  EXPECT_EQ(WithHistory(copy), exported);
  Ok({"undo", copy});
  EXPECT_EQ(Contents(copy), *original_);
}

TEST_F(ProjectHistoryTest, DryRunsAndFilesWithoutHistoryLeaveNoHistoryKey) {
  const std::string dir = FreshProject();
  EXPECT_EQ(WithHistory(dir), *original_);
  EXPECT_EQ(ordered_json::parse(*original_).contains("history"), false);
  Ok({"relocate", dir, "--plant", "GERMANY", "--dry-run", "--quiet"});
  EXPECT_EQ(WithHistory(dir), *original_);
  EXPECT_EQ(History(dir).size(), 1u);
  // A history that is not a list of numbered entries is refused whole.
  ordered_json bad = ordered_json::parse(*original_);
  for (const ordered_json& history :
       {ordered_json("x"), ordered_json::array({1}), ordered_json::array({{{"n", 0}}}),
        ordered_json::array({{{"n", 2}}, {{"n", 1}}})}) {
    bad["history"] = history;
    const std::string file = tmp_ / "bad.json";
    zel_test::WriteFile(file, bad.dump(2));
    const RunResult run = RunZel({"project", "import", tmp_ / "bad", file});
    EXPECT_EQ(run.status, 2) << history.dump();
    EXPECT_NE(run.err.find("history"), std::string::npos) << run.err;
  }
}

// An entry of a file whose parts are not what a run writes cannot be undone,
// and the undo says so and changes nothing.
TEST_F(ProjectHistoryTest, UndoOfADamagedEntryFailsClearly) {
  for (const char* parts : {R"("x")", R"([{"at": 5}])", R"([{"at": []}])", R"([17])"}) {
    ordered_json document = ordered_json::parse(*original_);
    document["history"] = ordered_json::array(
        {{{"n", 1}, {"command", "relocate"}, {"parts", ordered_json::parse(parts)}}});
    const std::string file = tmp_ / "damaged.json";
    zel_test::WriteFile(file, document.dump(2));
    const std::string dir = tmp_ / "damaged";
    ASSERT_EQ(RunZel({"project", "import", dir, file}).status, 0) << parts;
    const std::string before = WithHistory(dir);
    const RunResult undo = Zel({"undo", dir});
    EXPECT_EQ(undo.status, 1) << parts;
    EXPECT_NE(undo.err.find("damaged"), std::string::npos) << undo.err;
    EXPECT_EQ(WithHistory(dir), before) << parts;
  }
}

TEST_F(ProjectHistoryTest, ListsEntriesAndWritesAPastRunsChangesFile) {
  const std::string dir = FreshProject();
  const std::string run_changes = tmp_ / "run-changes.csv";
  const std::string relocation_page = tmp_ / "relocation.html",
                    scaling_page = tmp_ / "scaling.html";
  Ok({"relocate", dir, "--plant", "GERMANY", "--engr", "GERMANY", "--changes", run_changes,
      "--review", relocation_page, "--quiet"});
  std::vector<std::string> scaling = Steps(dir)[1];
  scaling.insert(scaling.end(), {"--review", scaling_page});
  Ok(scaling);
  const RunResult table = RunZel({"history", dir});
  ASSERT_EQ(table.status, 0) << table.err;
  const std::size_t scale = table.out.find("scale"), relocate = table.out.find("relocate"),
                    import = table.out.find("project import");
  ASSERT_NE(import, std::string::npos) << table.out;
  EXPECT_LT(scale, relocate) << table.out;
  EXPECT_LT(relocate, import) << table.out;
  const RunResult csv = RunZel({"history", dir, "--format", "csv"});
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')), "n,when,who,command,changes,location,note");

  // The past run's changes file is the one the run itself wrote; as JSON
  // lines it lists the same changes, one a line.
  std::vector<std::string> written;
  for (const char* name : {"past.csv", "past.jsonl"}) {
    const std::string past = tmp_ / name;
    const RunResult one = RunZel({"history", dir, "2", "--changes", past});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_NE(one.out.find("entry 2: relocate"), std::string::npos) << one.out;
    written.push_back(ReadFile(past));
  }
  const std::string by_run = ReadFile(run_changes);
  EXPECT_EQ(written[0], by_run);
  EXPECT_EQ(std::count(written[1].begin(), written[1].end(), '\n'),
            std::count(by_run.begin(), by_run.end(), '\n') - 1);
  EXPECT_EQ(RunZel({"history", dir, "9"}).status, 2);

  // The page of a past run, relocation or scaling, is the page it wrote.
  for (const auto& [entry, page, title] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"2", relocation_page, "Relocation review"}, {"3", scaling_page, "Scaling review"}}) {
    SCOPED_TRACE("entry " + entry);
    ASSERT_NE(ReadFile(page).find(title), std::string::npos);
    const std::string past = tmp_ / ("past-" + entry + ".html");
    const RunResult one = RunZel({"history", dir, entry, "--review", past});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(ReadFile(past), ReadFile(page));
  }
  EXPECT_EQ(RunZel({"history", dir, "--review", tmp_ / "none.html"}).status, 2);
}

TEST_F(ProjectHistoryTest, UndoKilledAtRandomMomentsIsNeverHalfDone) {
  constexpr int kKills = 60;
  const std::string relocated = FreshProject();
  Ok(Steps(relocated)[0]);
  const std::string before = WithHistory(relocated);
  // The delays spread over the time a whole undo takes here.
  const std::string timed = FreshProject();
  zel_test::CopyProject(relocated, timed);
  const auto started = std::chrono::steady_clock::now();
  Ok({"undo", timed});
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  std::mt19937 random(20270103u);
  std::uniform_int_distribution<long long> delay(0, whole.count());
  int as_before = 0, undone = 0;
  for (int i = 0; i < kKills; ++i) {
    const std::string dir = FreshProject();
    zel_test::CopyProject(relocated, dir);
    const pid_t pid = zel_test::SpawnZel({"--cache-dir", Cache(), "undo", dir}, tmp_.path());
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    zel_test::KillZel(pid);
    zel_test::WaitStatus(pid);
    const std::string now = WithHistory(dir);
    if (now == before) {
      ++as_before;
    } else if (Contents(dir) == *original_ && History(dir)[0]["command"] == "undo") {
      ++undone;
    } else {
      ADD_FAILURE() << "kill " << i << ": the project is neither as before nor undone";
    }
  }
  std::cout << "kill test: undo killed " << kKills << " times: " << as_before << " as before, "
            << undone << " undone\n";
  EXPECT_EQ(as_before + undone, kKills);
}

// The parts an entry keeps give the changes the run's own changes file lists,
// whatever the run did to a section: a value changed, a member added,
// removed or made anew at the end, a list of entries rebuilt.
TEST(ProjectHistoryParts, GiveTheChangesOfTheRun) {
  const ordered_json before = ordered_json::parse(R"({
    "project": "P", "scenario": "S",
    "records": {"2230": {"Currency Symbol": "USD", "Rate": 1}, "2210": {"Code": "A"}},
    "itemsets": {"2307": [{"name": "Item 1", "fields": {"W": {"value": 2, "units": "FT"}}}],
                 "2309": [{"name": "Item 1", "fields": {"C": "10"}}]},
    "areas": [{"name": "Unit", "fields": {"D": 1}}],
    "objects": {"Basis": {"Code": "X"}}})");
  struct Case {
    const char* what;
    const char* json_path;
    ordered_json value;  // null: the member goes
  };
  const Case cases[] = {
      {"a number and its units", "/itemsets/2307/0/fields/W",
       ordered_json::parse(R"({"value": 2.5, "units": "M"})")},
      {"a text", "/records/2230/Currency Symbol", "EUR"},
      {"a record added", "/records/2405", ordered_json::parse(R"({"Lab": 150})")},
      {"an entry added", "/areas/1", ordered_json::parse(R"({"name": "Offsites"})")},
      {"the project's name", "/project", "Q"},
  };
  for (const Case& c : cases) {
    ordered_json after = before;
    after[ordered_json::json_pointer(c.json_path)] = c.value;
    const ordered_json parts = zel_api::PartsOfRun(before, after);
    const std::vector<zel_api::Change> listed = zel_api::ChangesOfParts(parts);
    const std::vector<zel_api::Change> expected = zel_api::DiffProjects(before, after);
    ASSERT_FALSE(expected.empty()) << c.what;
    EXPECT_EQ(zel_api::FormatChanges(listed, false), zel_api::FormatChanges(expected, false))
        << c.what;
  }
  // A member removed, and one made anew at the end of its section.
  ordered_json after = before;
  after["records"].erase("2210");
  const ordered_json moved = after["itemsets"]["2307"];
  after["itemsets"].erase("2307");
  after["itemsets"]["2307"] = moved;
  const ordered_json parts = zel_api::PartsOfRun(before, after);
  EXPECT_EQ(zel_api::FormatChanges(zel_api::ChangesOfParts(parts), false),
            zel_api::FormatChanges(zel_api::DiffProjects(before, after), false));
  EXPECT_EQ(parts.size(), 2u) << parts.dump() << ": the removed record and the order";
}

}  // namespace
