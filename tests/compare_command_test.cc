// zel compare, run as the built tool on the shipped sample data: a row for
// every shipped location, the options, the warnings column, the project left
// as it was, and the chart rendered by headless Chromium.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

#ifndef _WIN32
// POSIX leaves it to the program to declare this variable. RunProgram passes it to posix_spawn so
// that the browser inherits the test's environment.
extern char** environ;
#endif

namespace {

using nlohmann::json;
using zel_test::RunZel;

// ZEL_TEST_DATA_DIR is a macro that must expand to a string literal, supplied from outside this
// source.
const std::string kRelocDbFile = std::string(ZEL_TEST_DATA_DIR) + "/relocdb.json";
const std::string kProjectFile = std::string(ZEL_TEST_DATA_DIR) + "/sample-project.json";
#ifndef _WIN32
// A full path is needed because posix_spawn, unlike posix_spawnp, does not search PATH.
constexpr const char* kChromium = "/usr/bin/chromium";
#endif
// `zel locations` prints this entry among the places, but compare makes no row for it, so
// ShippedLocations leaves it out.
constexpr const char* kRetainSentinel = "_ORIGINAL_  RETAIN UNRELOCATED";

// Each test gets a fresh temporary folder that holds the imported database, the project and
// whatever files the test writes, so tests share nothing and may run in any order.
class CompareCommandTest : public ::testing::Test {
 protected:
  // If an import fails here, gtest does not run the test body.
  void SetUp() override { Install(zel_test::ReadFile(kRelocDbFile)); }

  // The database goes in through standard input ("-"), so a test can change the shipped JSON in
  // memory and install the result without writing a file. Calling it again imports both the
  // database and the project anew.
  void Install(const std::string& database) {
    ASSERT_EQ(Zel({"relocdb", "import", "-"}, database).status, 0);
    ASSERT_EQ(Zel({"project", "import", project_, kProjectFile}).status, 0);
  }

  // The arguments are taken by value, so the cache folder can be appended without touching the
  // caller's list. It goes last, behind the subcommand, which also leaves room for a global option
  // such as --no-checks at the front.
  zel_test::RunResult Zel(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.end(), {"--cache-dir", tmp_.path()});
    return RunZel(args, input, tmp_.path());
  }

  // The study as JSON; the run must succeed quietly.
  json Study(std::vector<std::string> options = {}) {
    std::vector<std::string> args = {"compare", project_, "--format", "json"};
    args.insert(args.end(), options.begin(), options.end());
    const auto run = Zel(args);
    // EXPECT and not ASSERT, because the fatal macros need a function that returns void. If the
    // output is no JSON, parse throws and gtest reports the test as failed.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return json::parse(run.out);
  }

  // One name per line, in the tool's own order, which need not be that of the study's rows.
  std::vector<std::string> ShippedLocations() {
    const auto run = Zel({"locations"});
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> names;
    std::istringstream lines(run.out);
    for (std::string name; std::getline(lines, name);) {
      if (name != kRetainSentinel) names.push_back(name);
    }
    return names;
  }

  // Must be declared before project_, whose initializer builds its path from this folder; members
  // are initialized in the order of declaration.
  zel_test::TempDir tmp_;
  std::string project_ = tmp_ / "project";
};

TEST_F(CompareCommandTest, SampleProjectGetsARowForEveryShippedLocationAndStaysUnchanged) {
  // The export is the yardstick for "unchanged": it is taken again after the study and compared as
  // text.
  const auto before = Zel({"project", "export", project_});
  ASSERT_EQ(before.status, 0);

  const json study = Study();
  EXPECT_EQ(study["sort"], "project");  // given a project, compare ranks by its factor
  EXPECT_TRUE(study["project_note"].is_null());
  std::vector<std::string> names;
  std::vector<double> factors;
  int present = 0;
  for (const json& row : study["locations"]) {
    names.push_back(row["name"]);
    SCOPED_TRACE(names.back());
    for (const char* key : {"money_multiplier", "manhour_multiplier", "productivity_multiplier",
                            "engr_exchange_rate", "labour_index", "bulk_index", "project_factor"}) {
      // A value that cannot be worked out is null in the JSON, so this shows that the shipped data
      // is complete for each location.
      EXPECT_TRUE(row[key].is_number()) << key;
    }
    EXPECT_EQ(row["warnings"], json::array());
    // The indices are relative to the present location, which therefore has exactly 100 in both
    // and a project factor of exactly 1. Counting these rows makes sure that the checks ran and
    // that just one row is marked.
    if (row["present"] == true) {
      ++present;
      EXPECT_EQ(row["name"], "UNITED STATES");
      EXPECT_EQ(row["code"], "66");
      EXPECT_EQ(row["labour_index"], 100.0);
      EXPECT_EQ(row["bulk_index"], 100.0);
      EXPECT_EQ(row["project_factor"], 1.0);
    }
    // The EXPECT above does not stop the test, and converting a null to double would throw.
    if (row["project_factor"].is_number()) factors.push_back(row["project_factor"]);
  }
  EXPECT_EQ(present, 1);
  EXPECT_TRUE(std::is_sorted(factors.begin(), factors.end()));
  // A list of equal values would also count as sorted; this shows that the factors really differ.
  EXPECT_GT(factors.back(), factors.front());
  std::vector<std::string> shipped = ShippedLocations();
  EXPECT_GE(shipped.size(), 30u);
  // The rows come ordered by factor, so both lists are sorted before they are compared. Equal
  // lists mean that no location is missing, added or repeated.
  std::sort(shipped.begin(), shipped.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, shipped);

  const auto after = Zel({"project", "export", project_});
  EXPECT_EQ(after.out, before.out);
}

// The option takes any letter case, but the study reports the column in lower case: "BULK" comes
// back as "bulk" and orders the rows by bulk_index.
TEST_F(CompareCommandTest, SortOptionOrdersRowsAscendingInAnyLetterCase) {
  for (const char* column : {"labour", "BULK", "money", "Project"}) {
    SCOPED_TRACE(column);
    const json study = Study({"--sort", column});
    std::string key = column;
    std::transform(key.begin(), key.end(), key.begin(), ::tolower);
    EXPECT_EQ(study["sort"], key);
    // The last branch stands for "money"; a column added to the loop needs a branch of its own
    // here, or it is checked against the wrong field.
    const std::string field = key == "labour"    ? "labour_index"
                              : key == "bulk"    ? "bulk_index"
                              : key == "project" ? "project_factor"
                                                 : "money_multiplier";
    std::vector<double> values;
    for (const json& row : study["locations"]) values.push_back(row[field]);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    // Rules out a column of equal values, which would pass as sorted whatever the order of the
    // rows.
    EXPECT_GT(values.back(), values.front());
  }
}

// Both runs sort by code, so the two outputs hold the same locations in the same order and their
// line counts can be compared.
TEST_F(CompareCommandTest, TableAndCsvCarryTheSameRows) {
  const auto table = Zel({"compare", project_, "--sort", "code"});
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.out.substr(0, table.out.find('\n')),
            "Siting study of Sample Plant (Base Case): country base US, present location 66, "
            "engineering location each plant location, sorted by code");
  const auto csv = Zel({"compare", project_, "--sort", "code", "--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
            "present,name,code,currency,frequency,wire_sizes,money_multiplier,"
            "manhour_multiplier,productivity_multiplier,engr_exchange_rate,labour_index,"
            "bulk_index,warnings,project_factor");
  // Sorted by code, the first location is AUSTRALIA (10); the present one is marked.
  EXPECT_NE(csv.out.find("\n0,AUSTRALIA,10,AUD,50,mm2,"), std::string::npos);
  // The two commas in a row enclose the empty warnings column, which stands between the bulk index
  // and the project factor.
  EXPECT_NE(csv.out.find("\n1,UNITED STATES,66,USD,60,AWG,1.000000,1.000000,1.000000,1.000000,"
                         "100.000000,100.000000,,1.000000\n"),
            std::string::npos);
  // The table marks the present location with a star where the CSV has a 1 in its first column.
  EXPECT_NE(table.out.find("\n* UNITED STATES "), std::string::npos);
  const auto lines = [](const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
  };
  EXPECT_EQ(lines(table.out), lines(csv.out) + 2);  // title and footnote; CSV has its heading
}

// Builds the summary line from the JSON study and looks for it word for word in the output of
// relocate, so the two commands must agree on the factor, its parts, their order and their
// rounding.
TEST_F(CompareCommandTest, RelocationSummaryStatesTheProjectFactorCompareGivesItsLocations) {
  // The study has to be made before the project is moved: relocate changes the present location,
  // against which the factors are measured.
  const json study = Study({"--engr", "FRANCE"});
  json germany;
  for (const json& row : study["locations"]) {
    if (row["code"] == "36") germany = row;
  }
  // If no row had code 36, germany would still be null and the test would stop here.
  ASSERT_TRUE(germany["project_factor"].is_number());
  char expected[256];
  std::snprintf(expected, sizeof expected, "\n  project factor %.3f (",
                germany["project_factor"].get<double>());
  std::string line = expected;
  const char* separator = "";
  for (const json& part : germany["project_parts"]) {
    // The weight is a fraction and is shown as a percentage: weight 0.25 and factor 1.2 print as
    // "25.0 % x 1.200" after the part's name. The separator is empty for the first part and a
    // comma from the second on.
    std::snprintf(expected, sizeof expected, "%s%s %.1f %% x %.3f", separator,
                  part["part"].get<std::string>().c_str(), 100 * part["weight"].get<double>(),
                  part["factor"].get<double>());
    line += expected;
    separator = ", ";
  }
  line += ")\n";

  // Plant and engineering location are the ones the study was asked for; a different --engr could
  // change the factor.
  const auto moved = Zel({"relocate", project_, "--plant", "GERMANY", "--engr", "FRANCE",
                          "--report", tmp_ / "moved.txt", "--review", tmp_ / "moved.html"});
  ASSERT_EQ(moved.status, 0) << moved.err;
  EXPECT_NE(moved.out.find(line), std::string::npos) << line << moved.out;
  // The review page's header states the same factor and parts.
  const std::string fact = line.substr(std::string("\n  project factor ").size(),
                                       line.size() - std::string("\n  project factor ").size() - 1);
  // The fact is the summary line without its label in front and without the line break at the end,
  // so it runs from the number to the closing bracket.
  EXPECT_NE(zel_test::ReadFile(tmp_ / "moved.html")
                .find("<dt>Project location factor</dt><dd>" + fact + "</dd>"),
            std::string::npos)
      << fact;
  // Staying where it now is changes nothing.
  const auto kept = Zel({"relocate", project_, "--report", tmp_ / "kept.txt"});
  ASSERT_EQ(kept.status, 0) << kept.err;
  // No --plant is given, so the project stays at its present location, which after the run above
  // is GERMANY.
  EXPECT_NE(kept.out.find("\n  project factor 1.000 ("), std::string::npos) << kept.out;
}

// Here --engr is given as a ZEL code; other tests give a name such as FRANCE.
TEST_F(CompareCommandTest, EngineeringLocationSetsThePlantPerEngineeringRate) {
  const json study = Study({"--engr", "41"});
  EXPECT_EQ(study["engineering_code"], "41");
  for (const json& row : study["locations"]) {
    if (row["code"] == "36") {
      // Euro per pound: 0.9 EUR per USD over 0.78 GBP per USD.
      EXPECT_NEAR(row["engr_exchange_rate"].get<double>(), 0.9 / 0.78, 1e-12);
    }
  }
}

// One missing entry of one country must show in that country's row and nowhere else, and must not
// make the command fail: Study still expects status 0 and nothing on standard error.
TEST_F(CompareCommandTest, MissingDataIsCollectedIntoTheRowAndTheHostLogStaysComplete) {
  json database = json::parse(zel_test::ReadFile(kRelocDbFile));
  database["objects"]["$$$___Country Data - 36"].erase("WCard(Productivity)_US");
  Install(database.dump());
  const std::string log = tmp_ / "host.log";
  const json study = Study({"--host-log", log});
  for (const json& row : study["locations"]) {
    SCOPED_TRACE(row["name"].get<std::string>());
    if (row["code"] == "36") {
      // Arrays are compared element by element, so the order of the three warnings is fixed as
      // well. The texts must match to the letter, including the spelling and the double blanks.
      EXPECT_EQ(row["warnings"],
                json::array({"Invalid manhour multiplier in relocation DB.  Value set to = 1.0.  "
                             "Please check manhour mulitplier after relocation",
                             "No project factor: the relocation database lacks the prices of "
                             "site indirects",
                             "No productivity for country base US: labour cost index not "
                             "available"}));
      // The gap is handled in two ways: the manhour multiplier falls back to 1.0, while the
      // project factor and the labour index become null. The bulk index does not need productivity
      // and is still worked out.
      EXPECT_TRUE(row["project_factor"].is_null());
      EXPECT_EQ(row["manhour_multiplier"], 1.0);
      EXPECT_TRUE(row["labour_index"].is_null());
      EXPECT_TRUE(row["bulk_index"].is_number());
    } else {
      EXPECT_EQ(row["warnings"], json::array());
    }
  }
  // The log holds JSON text, so the search is for the start of the entry as written there. It is
  // left open after the first sentence, because the message goes on.
  EXPECT_NE(zel_test::ReadFile(log).find(
                R"({"call":"MessageBoxA","text":"Invalid manhour multiplier in relocation DB.)"),
            std::string::npos);
}

// The evaluation's messages reach the host log once per study made: every
// output of one command comes from one study, each the same as asked alone.
TEST_F(CompareCommandTest, AllOutputsOfOneCommandComeFromOneStudy) {
  json database = json::parse(zel_test::ReadFile(kRelocDbFile));
  // Damages the data on purpose: the shipped data gives no warnings, and the test needs messages
  // that it can count.
  database["objects"]["$$$___Country Data - 36"].erase("WCard(Productivity)_US");
  Install(database.dump());
  // Counts the log entries that begin with this message. The search resumes one character behind
  // the last hit, so it moves on each time and ends.
  const auto messages_in = [](const std::string& log) {
    const std::string text = zel_test::ReadFile(log);
    const std::string message = R"({"call":"MessageBoxA","text":"Invalid manhour multiplier)";
    std::size_t count = 0;
    for (std::size_t at = text.find(message); at != std::string::npos;
         at = text.find(message, at + 1))
      ++count;
    return count;
  };
  const std::string alone_log = tmp_ / "alone.log", all_log = tmp_ / "all.log";
  const auto alone = Zel({"compare", project_, "--format", "csv", "--host-log", alone_log});
  ASSERT_EQ(alone.status, 0) << alone.err;
  const std::string out = tmp_ / "study.csv", chart = tmp_ / "chart.svg", page = tmp_ / "page.html";
  // One run with three outputs: the CSV file, the chart and the HTML page. A study made separately
  // for each would log the messages three times.
  const auto all = Zel({"compare", project_, "--format", "csv", "-o", out, "--chart", chart,
                        "--html", page, "--host-log", all_log});
  ASSERT_EQ(all.status, 0) << all.err;
  // Without this, two logs with no messages at all would pass the comparison below.
  EXPECT_GT(messages_in(alone_log), 0u);
  EXPECT_EQ(messages_in(all_log), messages_in(alone_log));

  // Each output is compared with that of a run that asked for it alone; for the CSV this also
  // shows that -o writes what standard output would get.
  EXPECT_EQ(zel_test::ReadFile(out), alone.out);
  // With "-" as its file the chart goes to standard output and takes the place of the table.
  const auto chart_alone = Zel({"compare", project_, "--chart", "-"});
  ASSERT_EQ(chart_alone.status, 0) << chart_alone.err;
  EXPECT_EQ(zel_test::ReadFile(chart), chart_alone.out);
  const std::string page_alone = tmp_ / "page-alone.html";
  ASSERT_EQ(Zel({"compare", project_, "--html", page_alone}).status, 0);
  EXPECT_EQ(zel_test::ReadFile(page), zel_test::ReadFile(page_alone));
}

// Status 2 covers wrong options, unknown locations and projects that cannot be opened; status 1 is
// for an output file that cannot be written. The pairs with and without --no-checks show that the
// same mistake still ends in status 2, with a different message.
TEST_F(CompareCommandTest, BadCommandLinesAreUsageErrorsAndAMissingProjectFails) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // "" when only the status is checked (the parser's own text)
  } cases[] = {
      {{"compare", project_, "--sort", "wages"}, 2, ""},
      {{"compare", project_, "--format", "xml"}, 2, ""},
      {{"compare"}, 2, ""},
      {{"compare", project_, "--engr", "999"},
       2,
       "zel: --engr '999': no location of that name or ZEL code in the relocation database " +
           (tmp_ / "ZEL") + "; `zel locations` lists them all\n"},
      {{"--no-checks", "compare", project_, "--engr", "999"},
       2,
       "zel: --engr 999: no location of the relocation database has this ZEL code\n"},
      {{"compare", tmp_ / "none"},
       2,
       "zel: " + (tmp_ / "none") + ": no project here (no standard-basis store STD that opens)\n"},
      {{"--no-checks", "compare", tmp_ / "none"}, 2, "zel: " + (tmp_ / "none") + ": no project\n"},
      {{"compare", project_, "--chart", tmp_ / "no/such/chart.svg"},
       1,
       "zel: cannot write the chart " + (tmp_ / "no/such/chart.svg") + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const auto run = Zel(c.args);
    EXPECT_EQ(run.status, c.status);
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, c.err);
    }
  }
  // These runs call RunZel directly, because Zel would append the fixture's cache folder, which
  // does hold a database.
  zel_test::TempDir empty_cache;
  const auto no_database = RunZel({"compare", project_, "--cache-dir", empty_cache.path()});
  EXPECT_EQ(no_database.status, 2);
  EXPECT_EQ(no_database.err, "zel: relocation database " + (empty_cache / "ZEL") +
                                 " does not exist (set --cache-dir to the folder that holds "
                                 "ZEL, or import one with `zel relocdb import`)\n");
  EXPECT_EQ(no_database.out, "");
  const auto unchecked =
      RunZel({"--no-checks", "compare", project_, "--cache-dir", empty_cache.path()});
  // Without the checks the missing database is met when it is opened: the message is shorter, the
  // status the same.
  EXPECT_EQ(unchecked.status, 2);
  EXPECT_EQ(unchecked.err, "zel: the relocation database cannot be opened\n");
}

// Several projects: each project's study as its own run gives it, in the
// order of the DIRs (a project repeated is studied again), whatever the number
// of studies made at once: the tables one after another, the CSV rows under
// one header with the project first, the JSON studies as one array.
TEST_F(CompareCommandTest, SeveralProjectsGiveEachSingleStudyInTheOrderOfTheDirs) {
  // Projects at different present locations, so that rows put under the
  // wrong project or in the wrong order show.
  const std::string germany = tmp_ / "germany", japan = tmp_ / "japan";
  // Imports the sample project twice more and moves each copy, so that together with project_
  // there are three projects at three present locations.
  for (const auto& [dir, plant] :
       {std::pair{germany, "GERMANY"}, std::pair{japan, "JAPAN - EAST"}}) {
    ASSERT_EQ(Zel({"project", "import", dir, kProjectFile}).status, 0);
    ASSERT_EQ(Zel({"relocate", dir, "--plant", plant, "--report", dir + ".txt"}).status, 0);
  }
  // The last entry repeats the first, so results matched up by folder name instead of by position
  // would show.
  const std::vector<std::string> dirs = {germany, project_, japan, germany};
  for (const std::string format : {"table", "csv", "json"}) {
    SCOPED_TRACE(format);
    std::vector<std::string> singles;
    // The expected text comes from one run per project, not from fixed strings, so it follows the
    // tool's format when that changes.
    for (const std::string& dir : dirs) {
      const auto single = Zel({"compare", dir, "--format", format, "--sort", "labour"});
      ASSERT_EQ(single.status, 0) << single.err;
      singles.push_back(single.out);
    }
    // Makes sure that neighbouring studies differ; otherwise a wrong order could go unnoticed.
    ASSERT_NE(singles[0], singles[1]);
    ASSERT_NE(singles[1], singles[2]);
    std::string expected;
    if (format == "table") {
      // Each table ends with its own line break, so the extra one puts an empty line between two
      // tables.
      for (std::size_t i = 0; i < singles.size(); ++i) expected += (i ? "\n" : "") + singles[i];
    } else if (format == "csv") {
      for (std::size_t i = 0; i < singles.size(); ++i) {
        // The heading of each study is read off first. The first one is kept with a new column in
        // front ("present,name,..." becomes "project,present,name,..."), the others are dropped,
        // and each data row gets its folder in front.
        std::istringstream lines(singles[i]);
        std::string line;
        std::getline(lines, line);
        if (i == 0) expected += "project," + line + "\n";
        while (std::getline(lines, line)) expected += dirs[i] + "," + line + "\n";
      }
    }
    // One worker, fewer workers than projects, and an entry that leaves --jobs off when it is
    // empty. The output must be the same in all rounds.
    for (const std::string jobs : {"1", "3", ""}) {
      SCOPED_TRACE("jobs " + jobs);
      std::vector<std::string> args = {"compare"};
      args.insert(args.end(), dirs.begin(), dirs.end());
      args.insert(args.end(), {"--format", format, "--sort", "labour"});
      if (!jobs.empty()) args.insert(args.end(), {"--jobs", jobs});
      const auto many = Zel(args);
      ASSERT_EQ(many.status, 0) << many.err;
      EXPECT_EQ(many.err, "");
      if (format != "json") {
        EXPECT_EQ(many.out, expected);
        continue;
      }
      // JSON is compared by value and not as text, so the layout inside the surrounding array does
      // not matter.
      const json studies = json::parse(many.out);
      ASSERT_TRUE(studies.is_array());
      ASSERT_EQ(studies.size(), singles.size());
      for (std::size_t i = 0; i < singles.size(); ++i)
        EXPECT_EQ(studies[i], json::parse(singles[i])) << dirs[i];
    }
  }
}

// One project that fails fails the command with its status and message,
// after the messages of those before it, and no study is written; what only
// one project's study can have is refused.
TEST_F(CompareCommandTest, SeveralProjectsFailTogetherAndRefuseWhatTakesOneProject) {
  // The failing project stands between two good ones, and two studies may run at once. Standard
  // output must still stay empty, although the first project's study can be made.
  const auto missing = Zel({"compare", project_, tmp_ / "none", project_, "--jobs", "2"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "zel: " + (tmp_ / "none") +
                             ": no project here (no standard-basis store STD that opens)\n");
  EXPECT_EQ(missing.out, "");
  const struct {
    std::vector<std::string> options;
    std::string err;
  } refused[] = {
      {{"--chart", tmp_ / "chart.svg"},
       "zel: --chart makes the study of one project: give one DIR\n"},
      {{"--html", tmp_ / "page.html"},
       "zel: --html makes the study of one project: give one DIR\n"},
      {{"--format", "xlsx", "-o", tmp_ / "book.xlsx"},
       "zel: --format xlsx makes the study of one project: give one DIR\n"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.err);
    // Naming the same folder twice is enough to count as several projects; the folders are not
    // reduced to distinct ones.
    std::vector<std::string> args = {"compare", project_, project_};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto run = Zel(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
    EXPECT_FALSE(std::filesystem::exists(c.options[1]));
  }
}

#ifdef _WIN32
// Keeps the test's name in the list on Windows, where it is shown as skipped instead of being
// absent.
TEST_F(CompareCommandTest, ChartShowsABarPerIndexAndLocationInChromium) {
  GTEST_SKIP() << "the chart is rendered by Debian's headless Chromium, a Linux program";
}
#else
// Runs program with args, its standard output into out_path; gives up (and
// kills it) after timeout. Returns the exit status, -1 when it had to be killed.
int RunProgram(const std::vector<std::string>& args, const std::string& out_path,
               std::chrono::seconds timeout) {
  // The actions are carried out in the child before the program starts: descriptor 1 becomes the
  // output file, created or emptied, and descriptor 2 is thrown away. The test's own streams are
  // not touched.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // posix_spawn wants pointers to writable characters. They point into this copy, so it must
  // neither change nor go out of scope before the call.
  std::vector<std::string> argv_text = args;
  std::vector<char*> argv;
  for (auto& arg : argv_text) argv.push_back(arg.data());
  // The argument list has to end with a null pointer.
  argv.push_back(nullptr);
  pid_t pid;
  // The result is an error number and not -1 with errno set; 0 means that the child was started.
  // args must not be empty, as its first element is the path of the program.
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  // With WNOHANG the call returns 0 while the child still runs, and its pid once it has ended.
  // Waiting in short steps is what makes the timeout possible.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // SIGKILL does not remove the child from the process table; this wait collects it so that no
      // zombie is left.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // A child ended by a signal, such as a crash, has no exit status and also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The prefix must include the opening quote, because the value is taken from there to the next
// quote: with the prefix data-code=" the text data-code="66" gives 66. Values come in the order in
// which they stand in the text.
std::vector<std::string> AttributeValues(const std::string& text, const std::string& prefix) {
  std::vector<std::string> values;
  for (std::size_t at = text.find(prefix); at != std::string::npos;
       at = text.find(prefix, at + 1)) {
    const std::size_t begin = at + prefix.size();
    values.push_back(text.substr(begin, text.find('"', begin) - begin));
  }
  return values;
}

// Steps on by one character after a hit, so overlapping occurrences are counted too.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

TEST_F(CompareCommandTest, ChartShowsABarPerIndexAndLocationInChromium) {
  if (access(kChromium, X_OK) != 0) {
    // A missing browser fails the test where the CI variable is set, so the check cannot drop out
    // there unnoticed; on other machines the test is skipped.
    if (std::getenv("CI")) FAIL() << kChromium << " is missing: scripts/packages.sh installs it";
    GTEST_SKIP() << kChromium << " is not installed (Debian package chromium)";
  }
  const std::string chart = tmp_ / "chart.svg";
  // One command gives both the JSON rows and the chart, so the chart can be checked against the
  // very study it was drawn from.
  const json study = Study({"--sort", "labour", "--chart", chart});

  // A profile folder of its own keeps the run apart from the user's browser settings and from an
  // instance that is already open.
  zel_test::TempDir profile;
  std::vector<std::string> args = {kChromium,
                                   "--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + profile.path()};
  // Chromium refuses to start as root with its sandbox on, which is the usual case in a container.
  if (geteuid() == 0) args.push_back("--no-sandbox");
  // Makes the browser print the document as it stands after loading; RunProgram sends that to
  // dom.txt. The address follows as the last argument and needs the chart's absolute path.
  args.push_back("--dump-dom");
  args.push_back("file://" + chart);
  const std::string dom_path = tmp_ / "dom.txt";
  ASSERT_EQ(RunProgram(args, dom_path, std::chrono::seconds(120)), 0);
  const std::string dom = zel_test::ReadFile(dom_path);

  // A document the browser could not parse shows its error instead.
  EXPECT_EQ(dom.find("parsererror"), std::string::npos);
  const std::size_t rows = study["locations"].size();
  EXPECT_GE(rows, 30u);
  // The quote is left open on purpose, so that the present location, whose class is "location
  // present", is counted with the others.
  EXPECT_EQ(Count(dom, "<g class=\"location"), rows);
  EXPECT_EQ(Count(dom, "<rect class=\"bar labour\""), rows);
  EXPECT_EQ(Count(dom, "<rect class=\"bar bulk\""), rows);
  // Comparing the whole list shows two things at once: a single band is marked as present, and it
  // is that of code 66.
  EXPECT_EQ(AttributeValues(dom, "<g class=\"location present\" data-code=\""),
            std::vector<std::string>{"66"});
  // The bands follow the sorted rows.
  std::vector<std::string> codes;
  // The codes are taken in the order of the JSON rows, sorted by labour index, and the bands must
  // follow in the same order in the document.
  for (const json& row : study["locations"]) codes.push_back(row["code"]);
  EXPECT_EQ(AttributeValues(dom, "data-code=\""), codes);
  EXPECT_EQ(Count(dom, ">Index (present location = 100)</text>"), 1u);
}
#endif

}  // namespace
