// The tool's checks before it calls the library, and how it tells the outcome:
// a user's mistake changes no project and no report, and never exits 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/environment.h"
#include "support/reliability_support.h"
#include "support/test_support.h"

namespace zel_test {
namespace {

namespace fs = std::filesystem;
using ordered_json = nlohmann::ordered_json;

// Planted at the default report path before each test here. Tests compare the file with this text
// to see that a run left it alone, or look for it at the start of the file to see that a run
// appended rather than overwrote.
constexpr const char* kPreviousReport = "the report of an earlier run\n";

// Each test works on its own copy of the sample project in its own folder, so it may relocate or
// scale the copy freely. The untouched state to compare with is *original_, which is set outside
// this class; tests compare it with ExportOf(project_) and must not change it.
class GuardrailsTest : public SampleProjectSuite {
 protected:
  // The order matters: project_ is built from tmp_ and has to be set before the copy is made
  // there. The old report goes in the folder the tool is run from, so a run without --report would
  // meet it.
  void SetUp() override {
    project_ = tmp_ / "project";
    FreshCopy(project_);
    WriteFile(tmp_ / "ZelReport.txt", kPreviousReport);
  }

  // zel in the test's folder (where the default report goes), with the sample
  // database unless args name another cache first.
  RunResult Zel(const std::vector<std::string>& args) {
    // Just the first argument is looked at, so a test that wants another cache has to put
    // --cache-dir at the very front. Given anywhere else, the option would come after the sample
    // cache's own --cache-dir and the command line would hold it twice.
    std::vector<std::string> all;
    if (args.empty() || args[0] != "--cache-dir") all = {"--cache-dir", Cache()};
    all.insert(all.end(), args.begin(), args.end());
    return RunZel(all, "", tmp_.path());
  }

  // A cache holding the sample database changed by edit.
  std::string CacheWith(const std::string& name, void (*edit)(ordered_json&)) {
    // Parsed as ordered_json, which keeps keys in the order they were read, so the imported
    // database differs from the sample in what edit does and not in the order of its objects.
    ordered_json database = ordered_json::parse(ReadFile(kSampleRelocDb));
    edit(database);
    // The name should end in "cache", since StrayFiles() passes over such folders and would report
    // one with another name as left behind.
    const std::string cache = tmp_ / name;
    const RunResult imported =
        RunZel({"--cache-dir", cache, "relocdb", "import", "-"}, database.dump());
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one. After a failed import the path is still returned,
    // and the test goes on with the failure already recorded.
    EXPECT_EQ(imported.status, 0) << imported.err;
    return cache;
  }

  // Files the test did not make: staged reports left behind, a chart named "-".
  std::vector<std::string> StrayFiles() const {
    // Looks at the top level of the test's folder and not inside its subfolders, so a file left
    // within the project or within reports is not seen here. Lock files of folders are expected
    // and passed over.
    std::vector<std::string> stray;
    for (const auto& entry : fs::directory_iterator(tmp_.path())) {
      const std::string name = entry.path().filename().string();
      if (name == "project" || name == "ZelReport.txt" || name.ends_with("cache") ||
          name == "reports" || zel_test::IsFolderLockFile(name))
        continue;
      stray.push_back(name);
    }
    return stray;
  }

  // Tool runs started through Zel() use this as their working folder, so relative and default
  // output names land here.
  TempDir tmp_;
  std::string project_;
};

std::string NoLocation(const std::string& option, const std::string& text,
                       const std::string& database, const std::string& suggestion) {
  // Option is either empty, for commands that take the location as a plain argument, or ends with
  // its own blank. For "--plant ", "GERMNY" and "GERMANY" the text starts "zel: --plant 'GERMNY':
  // no location" and has " (did you mean GERMANY?)" before the semicolon; an empty suggestion
  // drops that bracket whole.
  return "zel: " + option + "'" + text +
         "': no location of that name or ZEL code in the relocation database " + database +
         (suggestion.empty() ? "" : " (did you mean " + suggestion + "?)") +
         "; `zel locations` lists them all\n";
}

// The cases share one project and one earlier report without a reset between them, since each must
// leave both as they were. A case that does change something therefore makes the cases after it
// fail too; the first failure is the one to look at.
TEST_F(GuardrailsTest, EveryMistakeChangesNothingAndExitsNonZero) {
  // The three caches fail in different ways: db is the sample's store as messages name it,
  // no_cache is a folder that is never created, and bad_cache holds a file ZEL that is there but
  // is no store.
  const std::string db = zel_test::Joined(Cache(), "ZEL");
  const std::string no_cache = tmp_ / "no-cache";
  const std::string bad_cache = tmp_ / "bad-cache";
  fs::create_directories(bad_cache);
  WriteFile(zel_test::Joined(bad_cache, "ZEL"), "not a store at all");
  const std::string atlantis_cache = CacheWith("atlantis-cache", [](ordered_json& database) {
    // Adds the name to the list of locations without adding the object "$$$___Country Data - 99".
    // Looking up the name then succeeds and the later step, finding the country's data, is the one
    // that has to be refused.
    database["objects"]["###___Location Symbols"]["ATLANTIS"] = 99;
  });
  // Makes a report path that is itself a directory. The folder reports/none, used by another case,
  // is deliberately not created, so that the two ways a report path can be unusable are both met.
  fs::create_directories(tmp_ / "reports/a-directory");
  const std::string no_project = tmp_ / "no-such-dir";
  const std::string no_project_message =
      "zel: " + no_project + ": no project here (no standard-basis store STD that opens)\n";
  const std::string missing_db_message =
      "zel: relocation database " + zel_test::Joined(no_cache, "ZEL") +
      " does not exist (set --cache-dir to the folder that holds ZEL, or import one with "
      "`zel relocdb import`)\n";
  const std::vector<std::string> relocate = {"relocate", project_, "--plant",
                                             "GERMANY",  "--engr", "UNITED KINGDOM"};
  const std::vector<std::string> scale = {"scale",      project_, "--money",    "1.1",
                                          "--manhours", "1",      "--capacity", "1"};
  // Takes the arguments by value, so relocate and scale above stay as they are and can be used
  // again by other cases.
  auto with = [](std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // Inserts at the front because Zel() recognises another cache by the first argument alone.
  auto in_cache = [](const std::string& cache, std::vector<std::string> args) {
    args.insert(args.begin(), {"--cache-dir", cache});
    return args;
  };

  const struct Case {
    std::string what;
    std::vector<std::string> args;
    // The expected status is 2 except in three cases that expect 1: `code` and `currency` with an
    // unknown name, and a report in a folder that does not exist.
    int status;
    std::string err;  // exact; "" checks only that something was said
  } cases[] = {
      {"misspelled plant",
       {"relocate", project_, "--plant", "GERMNY", "--engr", "UNITED KINGDOM"},
       2,
       NoLocation("--plant ", "GERMNY", db, "GERMANY")},
      {"misspelled engineering",
       {"relocate", project_, "--plant", "GERMANY", "--engr", "united kindom"},
       2,
       NoLocation("--engr ", "united kindom", db, "UNITED KINGDOM")},
      {"unknown plant",
       {"relocate", project_, "--plant", "Narnia"},
       2,
       NoLocation("--plant ", "Narnia", db, "")},
      {"unknown code",
       {"relocate", project_, "--plant", "999"},
       2,
       NoLocation("--plant ", "999", db, "")},
      {"listed without country data",
       in_cache(atlantis_cache, {"relocate", project_, "--plant", "atlantis"}), 2,
       "zel: --plant 'atlantis': ATLANTIS (ZEL code 99) is listed in the relocation database " +
           zel_test::Joined(atlantis_cache, "ZEL") +
           " but its country data object \"$$$___Country Data - 99\" is missing\n"},
      {"relocate, no database", in_cache(no_cache, relocate), 2, missing_db_message},
      {"relocate, database not a store", in_cache(bad_cache, relocate), 2,
       "zel: relocation database " + zel_test::Joined(bad_cache, "ZEL") +
           " cannot be opened as a store\n"},
      {"relocate, no project",
       {"relocate", no_project, "--plant", "GERMANY"},
       2,
       no_project_message},
      {"relocate, report is a directory",
       with(relocate, {"--report", tmp_ / "reports/a-directory"}), 2,
       "zel: the report " + (tmp_ / "reports/a-directory") +
           " cannot be written: it is a directory; nothing was changed\n"},
      {"relocate, report in a missing folder",
       with(relocate, {"--report", tmp_ / "reports/none/ZelReport.txt"}), 1, ""},
      {"scale, no project",
       {"scale", no_project, "--money", "1.1", "--manhours", "1", "--capacity", "1"},
       2,
       no_project_message},
      {"scale, no database", in_cache(no_cache, scale), 2, missing_db_message},
      {"scale, report is a directory", with(scale, {"--report", tmp_ / "reports/a-directory"}), 2,
       ""},
      {"multipliers, misspelled",
       {"multipliers", project_, "--plant", "GERMNY", "--engr", "41"},
       2,
       NoLocation("--plant ", "GERMNY", db, "GERMANY")},
      {"multipliers, no project",
       {"multipliers", no_project, "--plant", "36", "--engr", "41"},
       2,
       no_project_message},
      {"compare, unknown engineering",
       {"compare", project_, "--engr", "Narnia"},
       2,
       NoLocation("--engr ", "Narnia", db, "")},
      {"compare, no database", in_cache(no_cache, {"compare", project_}), 2, missing_db_message},
      {"export, no project", {"project", "export", no_project}, 2, no_project_message},
      {"code, unknown", {"code", "Narnia"}, 1, NoLocation("", "Narnia", db, "")},
      {"code, no database", in_cache(no_cache, {"code", "GERMANY"}), 2, missing_db_message},
      {"currency, unknown", {"currency", "Narnia"}, 1, NoLocation("", "Narnia", db, "")},
      {"locations, no database", in_cache(no_cache, {"locations"}), 2, missing_db_message},
      {"unknown command",
       {"relocat", project_},
       2,
       "zel: unknown command 'relocat' (did you mean relocate?); `zel --help` lists the "
       "commands\n"},
      {"option typo",
       {"relocate", project_, "--plnt", "GERMANY"},
       2,
       "zel: --plnt: unknown option for `zel relocate` (did you mean --plant?); `zel relocate "
       "--help` lists its options\n"},
      {"option typo with its value joined",
       {"relocate", project_, "--engr=GERMANY", "--retain-schedul"},
       2,
       "zel: --retain-schedul: unknown option for `zel relocate` (did you mean "
       "--retain-schedule?); `zel relocate --help` lists its options\n"},
      {"option typo, a required argument missing too",
       {"relocate", "--plnt", "GERMANY"},
       2,
       "zel: --plnt: unknown option for `zel relocate` (did you mean --plant?); `zel relocate "
       "--help` lists its options\n"},
      {"global option typo after the command",
       {"compare", project_, "--cach-dir", "x"},
       2,
       "zel: --cach-dir: unknown option for `zel compare` (did you mean --cache-dir?); `zel "
       "compare --help` lists its options\n"},
      {"option of a command of commands",
       {"relocdb", "import", "-", "--wiat", "3"},
       2,
       "zel: --wiat: unknown option for `zel relocdb import` (did you mean --wait?); `zel "
       "relocdb import --help` lists its options\n"},
      {"option like no other",
       {"scale", project_, "--xyzzy"},
       2,
       "zel: --xyzzy: unknown option for `zel scale`; `zel scale --help` lists its options\n"},
      {"argument too many",
       {"relocate", project_, "GERMANY"},
       2,
       "zel: 'GERMANY': unexpected argument for `zel relocate`; `zel relocate --help` lists its "
       "arguments and options\n"},
      {"unknown command of a command",
       {"relocdb", "imprt"},
       2,
       "zel: unknown command 'imprt' for `zel relocdb` (did you mean import?); `zel relocdb "
       "--help` lists its commands\n"},
      {"help, unknown command",
       {"help", "relocat"},
       2,
       "zel: unknown command 'relocat' (did you mean relocate?); `zel --help` lists the "
       "commands\n"},
      {"help, unknown command of a command",
       {"help", "project", "exprt"},
       2,
       "zel: unknown command 'exprt' for `zel project` (did you mean export?); `zel project "
       "--help` lists its commands\n"},
      {"help of a command without commands",
       {"help", "relocate", "import"},
       2,
       "zel: unknown command 'import' for `zel relocate`; `zel relocate --help` lists its "
       "commands\n"},
      {"blanks only",
       {"relocate", project_, "--plant", " \t "},
       2,
       "zel: --plant '': an empty location name; give a name as `zel locations` lists it or a "
       "ZEL code\n"},
      {"misspelled, blanks around",
       {"multipliers", project_, "--plant", " GERMNY ", "--engr", "41"},
       2,
       NoLocation("--plant ", "GERMNY", db, "GERMANY")},
      {"sort, no such spelling", {"compare", project_, "--sort", "labr"}, 2, ""},
      {"locations, format without --long", {"locations", "--format", "csv"}, 2, ""},
      {"locations, unknown format", {"locations", "--long", "--format", "xml"}, 2, ""},
      {"std-voltage, frequency",
       {"std-voltage", "--from", "70", "--to", "50", "--units", "KV", "11"},
       2,
       ""},
      {"std-voltage, units",
       {"std-voltage", "--from", "60", "--to", "50", "--units", "XX", "11"},
       2,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult run = Zel(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.err.empty()) {
      // Some cases leave the wording open, yet a refusal without a word on standard error still
      // fails.
      EXPECT_NE(run.err, "");
    } else {
      EXPECT_EQ(run.err, c.err);
    }
    // Messages belong on standard error; a script that reads standard output must not take one for
    // a result.
    EXPECT_EQ(run.out, "");
    // Written as a comparison inside EXPECT_TRUE and not as EXPECT_EQ, so a failure prints the
    // short text and not two whole project exports.
    EXPECT_TRUE(ExportOf(project_) == *original_) << "the project changed";
    EXPECT_EQ(ReadFile(tmp_ / "ZelReport.txt"), kPreviousReport);
    // Runs inside the loop, so a file left behind is reported under the case that made it, though
    // it will also be reported for the cases after that.
    EXPECT_EQ(StrayFiles(), std::vector<std::string>{});
  }
}

// The values of the summary's "values changed" lines, by section.
// The report's rows changed per card, as the summary names them.
std::map<std::string, int> ChangedCounts(const std::string& summary) {
  // Group 1 is the card, 2 its values changed, 3 its report rows changed and 4 its rows in the
  // report. A line "    T Card   12   (report rows: 7 of 20 changed)" gives 7 for "T Card". The
  // lazy first group leaves the padding blanks to the " +" after it.
  static const std::regex row(R"(^    (.+?) +(\d+)   \(report rows: (\d+) of (\d+) changed\)$)");
  std::map<std::string, int> counts;
  std::stringstream stream(summary);
  std::string line;
  std::smatch match;
  while (std::getline(stream, line)) {
    // Lines of another form are skipped, so a card that the summary lists without report rows has
    // no entry in the result. The match points into line, so its parts are copied into the map
    // before the next line is read.
    if (std::regex_match(line, match, row)) counts[match[1]] = std::stoi(match[3]);
  }
  return counts;
}

// The values changed per card, as the summary lists them.
std::map<std::string, int> ValuesPerCard(const std::string& summary) {
  // Here the part about report rows is optional and group 2 is taken: the line that gives 7 in
  // ChangedCounts() gives 12 here, and a card with no report rows is counted as well. The four
  // leading blanks keep out the summary's lines that are indented by two.
  static const std::regex row(R"(^    (.+?) +(\d+)(   \(report rows: .*\))?$)");
  std::map<std::string, int> counts;
  std::stringstream stream(summary);
  std::string line;
  std::smatch match;
  while (std::getline(stream, line)) {
    if (std::regex_match(line, match, row)) counts[match[1]] = std::stoi(match[2]);
  }
  return counts;
}

// A report without its date line, which differs from run to run.
std::string WithoutDate(const std::string& report) {
  // The match takes in the line break before the date line, so the line disappears without leaving
  // an empty one. A date on the very first line would stay, as no line break comes before it.
  return std::regex_replace(report, std::regex("\n Date          \\| [^\n]*"), "");
}

// Names are given in lower and mixed case in the first pair of runs, so this also checks that case
// does not matter. The second part repeats the comparison with real relocations of two equal
// copies.
TEST_F(GuardrailsTest, NamesAndCodesOfALocationMeanTheSame) {
  const RunResult by_name =
      Zel({"multipliers", project_, "--plant", "germany", "--engr", "United Kingdom"});
  const RunResult by_code = Zel({"multipliers", project_, "--plant", "36", "--engr", "41"});
  EXPECT_EQ(by_name.status, 0) << by_name.err;
  EXPECT_EQ(by_name.out, by_code.out);
  // Two empty outputs would also be equal; this makes sure that multipliers were printed.
  EXPECT_NE(by_code.out.find("ProductivityMultiplier = "), std::string::npos);

  const std::string other = tmp_ / "other";
  FreshCopy(other);
  EXPECT_EQ(Zel({"relocate", project_, "--plant", "GERMANY", "--engr", "UNITED KINGDOM", "--quiet"})
                .status,
            0);
  // The second run gets a report of its own, because the first has written the default
  // ZelReport.txt in the same folder and the two are compared below.
  const RunResult coded = Zel({"relocate", other, "--plant", "36", "--engr", "41", "--report",
                               tmp_ / "coded.txt", "--quiet"});
  EXPECT_EQ(coded.status, 0) << coded.err;
  // With --quiet even a successful relocation prints no summary.
  EXPECT_EQ(coded.out, "");
  EXPECT_EQ(ExportOf(other), ExportOf(project_));
  EXPECT_EQ(WithoutDate(ReadFile(tmp_ / "coded.txt")),
            WithoutDate(ReadFile(tmp_ / "ZelReport.txt")));
  fs::remove(tmp_ / "coded.txt");
  fs::remove_all(other);
}

TEST_F(GuardrailsTest, SummaryNamesTheLocationsAndCountsWhatTheReportShows) {
  const RunResult run =
      Zel({"relocate", project_, "--plant", "GERMANY", "--engr", "UNITED KINGDOM"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The whole beginning is compared as one text, so the order of the lines, the codes in brackets
  // and the two decimals of the factors are fixed along with the values. A change in the summary's
  // layout has to be made here too.
  const std::string head = "zel: relocated " + project_ +
                           "\n"
                           "  present location: UNITED STATES (66)\n"
                           "  plant location: -> GERMANY (36)\n"
                           "  engineering location: -> UNITED KINGDOM (41)\n"
                           "  factors: IPCEX_wrtoCB 1.00 ELCEX_wrtoCB 0.78 PLCEX_wrtoCB 0.90 "
                           "ConvRatePLCUperELCU 1.15 ConvRatePLCUperILCU 0.90\n";
  EXPECT_EQ(run.out.substr(0, head.size()), head);
  // Both lines are searched as one piece, so the report's path must follow directly on the count
  // of warnings.
  EXPECT_NE(run.out.find("\n  warnings: 0\n  report: " + (tmp_ / "ZelReport.txt") + "\n"),
            std::string::npos)
      << run.out;
  // Counted by hand in the sample's report: rows whose value after the run
  // differs from the value before it, named as the report's rows.
  const std::map<std::string, int> counts = ChangedCounts(run.out);
  EXPECT_EQ(counts.at("T Card"), 7);
  EXPECT_EQ(counts.at("M1 Card"), 3);
  EXPECT_EQ(counts.at("GELEC Card"), 8);
  EXPECT_EQ(counts.at("W2 Card"), 16);
  // A card with no changed rows still has its line in the summary. Since at() throws for a missing
  // card, this zero is one that was read and not a default.
  EXPECT_EQ(counts.at("DRWG COUNT Card"), 0);
  EXPECT_EQ(counts.at("PD Card"), 8);
  EXPECT_EQ(counts.at("Operating Cost Specification"), 6);
  // The values changed are the project's values: per card, adding up to the
  // total, which is not the report's row count.
  int total = 0;
  // Adds up the values over the cards; the summary's total must be that sum. Dropping a card from
  // the list while still counting it in the total would fail here.
  for (const auto& [card, changed] : ValuesPerCard(run.out)) total += changed;
  EXPECT_NE(run.out.find("  values changed: " + std::to_string(total) + ", by card:\n"),
            std::string::npos)
      << run.out;
  // Two fixed counts back up the sum, which would also agree if a card's values were left out of
  // both the list and the total.
  EXPECT_EQ(ValuesPerCard(run.out).at("END Card"), 70);
  EXPECT_EQ(ValuesPerCard(run.out).at("Standard basis"), 5);
}

// Goes through relocation first and scaling second, because they treat an existing report
// differently: relocation writes it anew and scaling adds to its end. In both halves the dry run
// comes before the real run, so that both start from the same project.
TEST_F(GuardrailsTest, ADryRunChangesNothingAndWritesTheReportOfTheRealRunUnderItsOwnName) {
  const std::vector<std::string> relocate = {"relocate",     project_, "--plant",
                                             "JAPAN - EAST", "--engr", "GERMANY"};
  std::vector<std::string> dry = relocate;
  dry.push_back("--dry-run");
  const RunResult dry_run = Zel(dry);
  ASSERT_EQ(dry_run.status, 0) << dry_run.err;
  // Calling rfind with position 0 can match only at the start of the text, so this means "begins
  // with".
  EXPECT_EQ(dry_run.out.rfind("zel: dry run of relocating " + project_ + "\n", 0), 0u);
  EXPECT_NE(dry_run.out.find("\n  dry run: nothing was changed\n"), std::string::npos);
  EXPECT_TRUE(ExportOf(project_) == *original_) << "a dry run changed the project";
  // The dry run's report has a name of its own: the real run's is left alone.
  EXPECT_EQ(ReadFile(tmp_ / "ZelReport.txt"), kPreviousReport);
  const std::string dry_report = ReadFile(tmp_ / "ZelReport.dry-run.txt");
  EXPECT_NE(dry_report.find("Plant Location JAPAN - EAST"), std::string::npos);
  EXPECT_NE(dry_run.out.find("\n  report: " + (tmp_ / "ZelReport.dry-run.txt") + "\n"),
            std::string::npos)
      << dry_run.out;

  const RunResult real = Zel(relocate);
  ASSERT_EQ(real.status, 0) << real.err;
  // Shows that this relocation does change the project; without that, the dry run leaving it
  // unchanged would prove nothing.
  EXPECT_NE(ExportOf(project_), *original_);
  EXPECT_EQ(WithoutDate(ReadFile(tmp_ / "ZelReport.txt")), WithoutDate(dry_report));
  // The dry run has to count the changes it would have made, not the none it kept.
  EXPECT_EQ(ChangedCounts(real.out), ChangedCounts(dry_run.out));

  // Scaling appends: a dry run to the dry run's report only, and what it
  // appends is what the real run appends to the real report.
  const std::string relocated = ExportOf(project_);
  // Both the project and the real report have moved on from their first state, so the dry scaling
  // is checked against these copies and not against *original_ and kPreviousReport.
  const std::string real_report = ReadFile(tmp_ / "ZelReport.txt");
  const std::vector<std::string> scale = {"scale",      project_, "--money",    "1.2",
                                          "--manhours", "0.9",    "--capacity", "1.5"};
  std::vector<std::string> dry_scale = scale;
  dry_scale.push_back("--dry-run");
  // Puts the same known text in the dry run's report as the real report gets below. With equal
  // beginnings, the two files can be compared whole and any difference lies in what was appended.
  WriteFile(tmp_ / "ZelReport.dry-run.txt", kPreviousReport);
  ASSERT_EQ(Zel(dry_scale).status, 0);
  EXPECT_EQ(ExportOf(project_), relocated);
  EXPECT_EQ(ReadFile(tmp_ / "ZelReport.txt"), real_report);
  const std::string dry_scale_report = ReadFile(tmp_ / "ZelReport.dry-run.txt");
  // The earlier text must still be at the front, which shows that scaling appended and did not
  // replace the file.
  ASSERT_EQ(dry_scale_report.rfind(kPreviousReport, 0), 0u);
  WriteFile(tmp_ / "ZelReport.txt", kPreviousReport);
  ASSERT_EQ(Zel(scale).status, 0);
  EXPECT_NE(ExportOf(project_), relocated);
  // Compared without WithoutDate(), so what the two runs append has to agree to the last
  // character.
  EXPECT_EQ(ReadFile(tmp_ / "ZelReport.txt"), dry_scale_report);
}

TEST_F(GuardrailsTest, StrictRunsRollBackOnTheFirstMessage) {
  // Germany without its engineering payroll burden: the relocation says so
  // and goes on.
  const std::string cache = CacheWith("burdenless-cache", [](ordered_json& database) {
    // 36 is Germany's code. The runs below use GERMANY for plant and engineering alike, so the
    // engineering side looks for the erased value and the system gives a message.
    database["objects"]["$$$___Country Data - 36"].erase("EN PCard_EnPayrollBurdenPercentLabor");
  });
  const std::string log = tmp_ / "host-log.jsonl";
  // The cache option stands first, as Zel() needs it, and --host-log comes before the command with
  // it. The log is where the test learns what the system itself said.
  const std::vector<std::string> relocate = {"--cache-dir", cache,    "--host-log", log,
                                             "relocate",    project_, "--plant",    "GERMANY",
                                             "--engr",      "GERMANY"};
  std::vector<std::string> strict = relocate;
  strict.push_back("--strict");
  const RunResult refused = Zel(strict);
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(ExportOf(project_) == *original_) << "a strict run with warnings changed the project";
  EXPECT_EQ(ReadFile(tmp_ / "ZelReport.txt"), kPreviousReport);
  const std::string said = "--strict: the system said \"";
  // This has to stop the test: with nothing found, the position plus the length on the next line
  // would wrap round and cut the text at a meaningless place.
  ASSERT_NE(refused.err.find(said), std::string::npos) << refused.err;
  const std::string first = refused.err.substr(refused.err.find(said) + said.size());
  // The first message the system gave, as the host log recorded it.
  std::string first_text;
  std::stringstream calls(ReadFile(log));
  std::string line;
  int messages = 0;
  // The log holds one JSON object per line, each with the name of the call in "call".
  while (std::getline(calls, line)) {
    const ordered_json call = ordered_json::parse(line);
    // Two calls count as messages, printed text and message boxes. The text of the first is kept,
    // while the count goes on to the end of the log because the committed run's warnings are
    // compared with it.
    if (call["call"] == "m_printf" || call["call"] == "MessageBoxA") {
      if (messages++ == 0) first_text = call["text"];
    }
  }
  ASSERT_GT(messages, 0);
  // The log keeps the line break and blanks at the end of a message, so they are cut before
  // comparing. What follows the text in the error, such as a closing quote, is not compared.
  while (!first_text.empty() && (first_text.back() == '\n' || first_text.back() == ' '))
    first_text.pop_back();
  EXPECT_EQ(first.substr(0, first_text.size()), first_text);

  // Without --strict the run commits, as the system intends, and counts them.
  fs::remove(log);
  // The same arguments without --strict, on a project the refused run has left as it was, so both
  // runs start from the same state and must meet the same number of messages.
  const RunResult committed = Zel(relocate);
  EXPECT_EQ(committed.status, 0) << committed.err;
  EXPECT_NE(ExportOf(project_), *original_);
  EXPECT_NE(committed.out.find("\n  warnings: " + std::to_string(messages) +
                               " (shown on standard error)\n"),
            std::string::npos)
      << committed.out;
}

TEST_F(GuardrailsTest, TheChartGoesToStandardOutputForDash) {
  const RunResult run = Zel({"compare", project_, "--chart", "-"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("<svg"), std::string::npos);
  EXPECT_NE(run.out.find("</svg>"), std::string::npos);
  // The tool runs in this folder, so taking the dash for a file name would have left a file "-"
  // here.
  EXPECT_FALSE(fs::exists(tmp_ / "-"));
}

TEST_F(GuardrailsTest, TheCommandLineForgivesSlipsAndMeansTheSame) {
  // Each pair: what a user may type, and the form the tool lists; both give
  // the same output.
  const struct Case {
    std::string what;
    std::vector<std::string> typed, listed;
  } cases[] = {
      {"help of the tool", {"help"}, {"--help"}},
      {"help of a command", {"help", "relocate"}, {"relocate", "--help"}},
      {"help of a command of commands",
       {"help", "relocdb", "import"},
       {"relocdb", "import", "--help"}},
      {"sort, other spelling",
       {"compare", project_, "--sort", "labor"},
       {"compare", project_, "--sort", "labour"}},
      {"sort, other spelling in capitals",
       {"compare", project_, "--sort", "LABOR", "--format", "csv"},
       {"compare", project_, "--sort", "labour", "--format", "csv"}},
      {"blanks around a name", {"code", " GERMANY\t"}, {"code", "GERMANY"}},
      {"blanks around names of a prospective move",
       {"multipliers", project_, "--plant", "GERMANY ", "--engr", " united kingdom"},
       {"multipliers", project_, "--plant", "GERMANY", "--engr", "UNITED KINGDOM"}},
      {"blanks around the engineering location of a study",
       {"compare", project_, "--engr", "GERMANY  ", "--format", "csv"},
       {"compare", project_, "--engr", "GERMANY", "--format", "csv"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult typed = Zel(c.typed);
    const RunResult listed = Zel(c.listed);
    EXPECT_EQ(typed.status, 0) << typed.err;
    EXPECT_EQ(listed.status, 0) << listed.err;
    // Standard error is compared too, so a forgiven slip may not bring a notice that the listed
    // form does not give.
    EXPECT_EQ(typed.err, listed.err);
    // Keeps a pair from passing because both commands printed nothing.
    EXPECT_NE(listed.out, "");
    EXPECT_EQ(typed.out, listed.out);
  }
  // Guards the pairs above: the help asked for is that command's.
  EXPECT_EQ(Zel({"help", "relocdb", "import"}).out.rfind("create the relocation database", 0), 0u);
  EXPECT_EQ(Zel({"code", " GERMANY\t"}).out, "36\n");

  // A relocation to names with blanks around them is the relocation to the names.
  const std::string other = tmp_ / "other";
  FreshCopy(other);
  ASSERT_EQ(
      Zel({"relocate", project_, "--plant", "GERMANY ", "--engr", "\tUNITED KINGDOM", "--quiet"})
          .status,
      0);
  ASSERT_EQ(Zel({"relocate", other, "--plant", "GERMANY", "--engr", "UNITED KINGDOM", "--report",
                 tmp_ / "plain.txt", "--quiet"})
                .status,
            0);
  // Two relocations that both did nothing would give equal exports; this rules that out.
  EXPECT_NE(ExportOf(project_), *original_);
  EXPECT_EQ(ExportOf(project_), ExportOf(other));
  fs::remove(tmp_ / "plain.txt");
  fs::remove_all(other);

  // --no-checks passes the name to the system as given, blanks and all.
  const RunResult raw = Zel({"--no-checks", "code", "GERMANY "});
  // The system finds no location under the name with its blank and the tool prints an empty line
  // for the code. The message has two blanks before "in": one from the name as typed and one from
  // the sentence.
  EXPECT_EQ(raw.out, "\n");
  EXPECT_EQ(raw.err, "Unable to determine the country code for GERMANY  in relocation DB\n");
}

// The cells of a CSV record of simple cells (no quotes, no commas).
std::vector<std::string> CsvCells(const std::string& line) {
  // Reading up to each comma gives no cell after a last comma, so an empty one is added by hand.
  // "ATLANTIS,99,,,,,," has seven commas and yields seven cells from the loop; the added one makes
  // the eight of the header.
  std::vector<std::string> cells;
  std::stringstream stream(line);
  for (std::string cell; std::getline(stream, cell, ',');) cells.push_back(cell);
  if (!line.empty() && line.back() == ',') cells.push_back("");
  return cells;
}

TEST_F(GuardrailsTest, LocationsLongShowsWhatEachLocationIs) {
  // Germany without a country name, France with one that a spreadsheet would
  // run, a listed location without country data.
  const std::string cache = CacheWith("facts-cache", [](ordered_json& database) {
    // A reference, so the changes below go into the database that is imported and not into a copy.
    ordered_json& objects = database["objects"];
    objects["###___Location Symbols"]["ATLANTIS"] = 99;
    objects["$$$___Country Data - 36"].erase("CountryName");
    objects["$$$___Country Data - 38"]["CountryName"] = "=SUM(A1)";
  });
  const std::vector<std::string> header = {"name",       "code",          "country",
                                           "currency",   "currency name", "frequency",
                                           "wire sizes", "country base"};
  // Picked rows, not the whole list. Germany falls back on the location's name when its country
  // name is gone, China has no country base, and ATLANTIS keeps its name and code with the rest
  // empty. France's text gets an apostrophe in front, which makes a spreadsheet show it as text
  // instead of working it out.
  const std::map<std::string, std::vector<std::string>> expected = {
      {"GERMANY", {"GERMANY", "36", "GERMANY", "EUR", "Euro", "50", "mm2", "EU"}},
      {"UNITED KINGDOM",
       {"UNITED KINGDOM", "41", "United Kingdom", "GBP", "Pound Sterling", "50", "mm2", "UK"}},
      {"UNITED STATES",
       {"UNITED STATES", "66", "United States", "USD", "US Dollar", "60", "AWG", "US"}},
      {"PUERTO RICO", {"PUERTO RICO", "44", "Puerto Rico", "USD", "US Dollar", "60", "AWG", "US"}},
      {"JAPAN - EAST", {"JAPAN - EAST", "11", "Japan", "JPY", "Yen", "50", "mm2", "JP"}},
      {"CHINA", {"CHINA", "14", "China", "CNY", "Yuan Renminbi", "50", "mm2", ""}},
      {"FRANCE", {"FRANCE", "38", "'=SUM(A1)", "EUR", "Euro", "50", "mm2", "EU"}},
      {"ATLANTIS", {"ATLANTIS", "99", "", "", "", "", "", ""}},
  };
  // The plain list, from the same cache, gives the names, their number and their order that the
  // CSV, JSON and table forms are held against.
  const RunResult names = Zel({"--cache-dir", cache, "locations"});
  ASSERT_EQ(names.status, 0) << names.err;
  std::vector<std::string> listed;
  std::stringstream name_lines(names.out);
  for (std::string line; std::getline(name_lines, line);) listed.push_back(line);

  const RunResult csv = Zel({"--cache-dir", cache, "locations", "--long", "--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.err, "");
  std::vector<std::vector<std::string>> rows;
  std::stringstream csv_lines(csv.out);
  for (std::string line; std::getline(csv_lines, line);) rows.push_back(CsvCells(line));
  // One row more than the list, for the heading. It must stop the test on a mismatch, since the
  // loop below reads rows[i + 1] without checking.
  ASSERT_EQ(rows.size(), listed.size() + 1);
  EXPECT_EQ(rows[0], header);
  std::size_t checked = 0;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(listed[i]);
    EXPECT_EQ(rows[i + 1].size(), header.size());
    EXPECT_EQ(rows[i + 1][0], listed[i]) << "not in the order of the location list";
    if (expected.count(listed[i])) {
      EXPECT_EQ(rows[i + 1], expected.at(listed[i]));
      ++checked;
    }
  }
  // A location that is missing from the list would never reach its comparison above; counting the
  // ones compared makes that a failure.
  EXPECT_EQ(checked, expected.size());

  const RunResult json = Zel({"--cache-dir", cache, "locations", "--long", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const ordered_json list = ordered_json::parse(json.out);
  ASSERT_EQ(list.size(), listed.size());
  for (const ordered_json& location : list) {
    if (location["name"] == "UNITED KINGDOM") {
      // The code is text while the frequency is a number. With ordered_json, objects are equal
      // only if their keys come in the same order, so the order of the fields is checked as well.
      EXPECT_EQ(location, ordered_json::parse(R"({"name": "UNITED KINGDOM", "code": "41",
          "country": "United Kingdom", "currency": "GBP", "currency_name": "Pound Sterling",
          "frequency": 50, "wire_sizes": "mm2", "country_base": "UK"})"));
    }
    if (location["name"] == "ATLANTIS") {
      // In JSON an unknown frequency is null, not 0 or empty text, while an unknown country is an
      // empty text.
      EXPECT_TRUE(location["frequency"].is_null());
      EXPECT_EQ(location["country"], "");
    }
  }

  // The table: the same cells, each column starting where its heading does.
  const RunResult table = Zel({"--cache-dir", cache, "locations", "--long"});
  ASSERT_EQ(table.status, 0) << table.err;
  // Without --format the long list is the table.
  EXPECT_EQ(table.out, Zel({"--cache-dir", cache, "locations", "--long", "--format", "table"}).out);
  std::vector<std::string> lines;
  std::stringstream table_lines(table.out);
  for (std::string line; std::getline(table_lines, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), listed.size() + 1);
  for (std::size_t i = 0; i < listed.size(); ++i) {
    // One row is enough to check the columns, and this one has a value in each of them.
    if (listed[i] != "UNITED KINGDOM") continue;
    const std::vector<std::string>& cells = expected.at("UNITED KINGDOM");
    for (std::size_t c = 0; c < header.size(); ++c) {
      // Takes the first place where the heading occurs. That works for "country" and "currency"
      // because their columns stand before "country base" and "currency name", which begin with
      // the same words; moving those columns would break it.
      const std::size_t at = lines[0].find(header[c]);
      ASSERT_NE(at, std::string::npos) << header[c];
      // Compares as many characters as the cell has, from the heading's position on, so the
      // padding after the cell is not checked.
      EXPECT_EQ(lines[i + 1].substr(at, cells[c].size()), cells[c]) << header[c];
    }
  }
}

// Calls RunZel() directly and not Zel(), so no cache is named: the version and a usage error must
// not depend on a database.
TEST_F(GuardrailsTest, VersionAndUsageName) {
  const RunResult version = RunZel({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("zel ", 0), 0u) << version.out;
  EXPECT_NE(version.out.find("libZEL1"), std::string::npos);
  const RunResult usage = RunZel({"relocate"});
  EXPECT_EQ(usage.status, 2);
  // The usage message must not contain the full path the tool was started by, which differs from
  // one machine to another.
  EXPECT_EQ(usage.err.find(ZEL_TOOL_PATH), std::string::npos) << usage.err;
}

}  // namespace
}  // namespace zel_test
