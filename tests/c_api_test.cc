// The C interface: each function's main path and failures, and that what it
// writes is what `zel` writes for the same request.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "pages/card_order.h"
#include "pages/changes.h"
#include "pages/report_summary.h"
#include "support/environment.h"
#include "support/reliability_support.h"
#include "support/test_support.h"
#include "zel/zel.h"

namespace zel_test {
namespace {

namespace fs = std::filesystem;

// The text a library call returned, released.
std::string Take(char* text) {
  // Copies the text before zel_free releases it, so the result stays valid while the caller's own
  // pointer, passed by value, still holds the released address and must not be read or released
  // again. A null text gives an empty string, because building a std::string from null is
  // undefined.
  std::string copy = text ? text : "";
  zel_free(text);
  return copy;
}

// text with every from replaced by to, taken literally (a path is no pattern).
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // The test for an empty from ends the loop at once: find would match an empty string at every
  // position and the loop would go on inserting. Each search resumes behind the text just put in,
  // so a to that contains from is not replaced again: a to aa turns "a" into "aa" and stops.
  for (size_t at = text.find(from); !from.empty() && at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Drops the report's Date line, which differs between two runs of the same request. The pattern
// takes the newline before the line and stops at the one after it, so the neighbouring lines stay
// apart and no blank line is left.
std::string WithoutDate(const std::string& report) {
  return std::regex_replace(report, std::regex("\n Date          \\| [^\n]*"), "");
}

// GoogleTest builds a new fixture for each test, so each has its own folder, database cache and
// project, and may change them freely. The library's callbacks and host checks are set by calls
// that take no handle; they outlive a test, which is why SetUp and TearDown put them back.
class CApiTest : public ::testing::Test {
 protected:
  // The database has to be in the cache before a test opens a project with it. A failed ASSERT
  // here makes GoogleTest skip the test body, so no test runs against a missing database.
  void SetUp() override {
    zel_set_host_checks(1);
    cache_ = tmp_ / "cache";
    const std::string database = ReadFile(kSampleRelocDb);
    ASSERT_EQ(zel_relocdb_import(cache_.c_str(), database.data(), database.size(), "sample"),
              ZEL_OK)
        << zel_last_error();
    project_dir_ = NewProject("project");
  }
  // Runs also when an ASSERT has left the test body early. A callback's context points at vectors
  // local to the test, so a callback still set would write into destroyed objects at the next
  // library call.
  void TearDown() override {
    zel_set_message_callback(nullptr, nullptr);
    zel_set_status_callback(nullptr, nullptr);
    zel_set_host_checks(1);
  }

  // Uses EXPECT because the ASSERT macros return without a value and so compile only in functions
  // that return void. The folder's name is returned even if the import failed; the test then goes
  // on with the failure recorded.
  std::string NewProject(const std::string& name) {
    const std::string dir = tmp_ / name;
    const std::string text = ReadFile(kSampleProject);
    EXPECT_EQ(zel_project_import(dir.c_str(), text.data(), text.size(), "sample"), ZEL_OK)
        << zel_last_error();
    return dir;
  }
  // The project's contents: two projects run at different moments differ in
  // their histories' times.
  std::string Export(const std::string& dir) {
    // Starts as null so that a call that fails without setting it leaves Take an empty string
    // instead of a stray pointer.
    char* text = nullptr;
    EXPECT_EQ(zel_project_export_without_history(dir.c_str(), &text), ZEL_OK) << zel_last_error();
    return Take(text);
  }
  // The caller owns the handle and gives it to zel_project_close. A failed open is only recorded
  // here, so most callers assert that the handle is not null before using it.
  zel_project* Open(const std::string& dir) {
    zel_project* project = nullptr;
    EXPECT_EQ(zel_project_open(dir.c_str(), cache_.c_str(), &project), ZEL_OK) << zel_last_error();
    return project;
  }

  // Declared before the strings below, which name paths inside it; those strings are members so
  // that the pointers their c_str() gives stay valid through a whole test.
  TempDir tmp_;
  std::string cache_, project_dir_;
};

TEST_F(CApiTest, LookupsAnswerFromTheDatabase) {
  std::vector<std::pair<std::string, std::string>> locations;
  // A lambda that captures nothing converts to the plain function pointer the C interface takes,
  // so the vector travels through the context pointer and is cast back to its own type inside.
  ASSERT_EQ(zel_locations(
                cache_.c_str(),
                [](const char* name, const char* code, void* context) {
                  static_cast<decltype(locations)*>(context)->emplace_back(name, code);
                },
                &locations),
            ZEL_OK);
  EXPECT_GT(locations.size(), 40u);
  EXPECT_NE(std::find(locations.begin(), locations.end(),
                      std::pair<std::string, std::string>("GERMANY", "36")),
            locations.end());

  char code[16] = "";
  // The database names the location in capitals, as the pair above shows; the lookup accepts it in
  // lower case too.
  EXPECT_EQ(zel_location_code(cache_.c_str(), "germany", code, sizeof code), ZEL_OK);
  EXPECT_STREQ(code, "36");
  char tiny[2] = "";
  // The code "36" needs three bytes with its terminator and the buffer has two: the call refuses
  // it instead of returning a shortened code.
  EXPECT_EQ(zel_location_code(cache_.c_str(), "GERMANY", tiny, sizeof tiny), ZEL_BAD_ARGUMENT);
  // With the host checks on, a misspelt name is stopped by them with a suggestion. With them off
  // the same kind of mistake gives ZEL_NOT_FOUND, as the callback test expects.
  EXPECT_EQ(zel_location_code(cache_.c_str(), "GERMNY", code, sizeof code), ZEL_UNKNOWN_LOCATION);
  EXPECT_NE(std::string(zel_last_error()).find("(did you mean GERMANY?)"), std::string::npos)
      << zel_last_error();

  // The facts of every location: what `zel locations --long` prints, in each format.
  for (const char* format : {"table", "csv", "json"}) {
    SCOPED_TRACE(format);
    char* facts = nullptr;
    ASSERT_EQ(zel_location_facts(cache_.c_str(), format, &facts), ZEL_OK) << zel_last_error();
    const RunResult listed =
        RunZel({"--cache-dir", cache_, "locations", "--long", "--format", format});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(Take(facts), listed.out);
  }
  // A pointer that is not null and not valid, to prove that a failing call sets its output to
  // null. A caller may then release the output after a failure without freeing a stale address.
  char* facts = reinterpret_cast<char*>(1);
  EXPECT_EQ(zel_location_facts(cache_.c_str(), "xml", &facts), ZEL_BAD_ARGUMENT);
  EXPECT_EQ(facts, nullptr);

  char name[64] = "", symbol[64] = "";
  // One size is given for both buffers, so name and symbol must be equally large; enlarging only
  // name would let the call believe symbol has room it lacks.
  EXPECT_EQ(zel_currency(cache_.c_str(), "36", name, symbol, sizeof name), ZEL_OK);
  EXPECT_STREQ(name, "Euro");
  EXPECT_STREQ(symbol, "EUR");

  double volts = 0;
  // The good call that the three refusals below vary by one argument each: 70 in place of 50, XX
  // in place of KV, and a list of seven numbers in place of null.
  EXPECT_EQ(zel_std_voltage("50", "60", "KV", 11, nullptr, &volts), ZEL_OK);
  EXPECT_DOUBLE_EQ(volts, 13.8);
  EXPECT_EQ(zel_std_voltage("70", "60", "KV", 11, nullptr, &volts), ZEL_BAD_ARGUMENT);
  EXPECT_EQ(zel_std_voltage("50", "60", "XX", 11, nullptr, &volts), ZEL_BAD_ARGUMENT);
  EXPECT_EQ(zel_std_voltage("50", "60", "KV", 11, "1,2,3,4,5,6,7", &volts), ZEL_BAD_ARGUMENT);
}

// The database check gives what `zel relocdb check` shows: the findings on
// standard output, the counting line on standard error; for the sample, then
// for a database that lacks a productivity.
TEST_F(CApiTest, RelocdbCheckGivesTheFindingsTheCommandShows) {
  // Takes one productivity out of the data of code 36 (GERMANY) and leaves the rest of the sample
  // alone, so the findings of the second database come from that single gap.
  nlohmann::ordered_json lacking = nlohmann::ordered_json::parse(ReadFile(kSampleRelocDb));
  lacking["objects"]["$$$___Country Data - 36"].erase("WCard(Productivity)_US");
  const std::string lacking_cache = tmp_ / "lacking";
  const std::string text = lacking.dump();
  ASSERT_EQ(zel_relocdb_import(lacking_cache.c_str(), text.data(), text.size(), "lacking"), ZEL_OK)
      << zel_last_error();
  for (const std::string& cache : {cache_, lacking_cache}) {
    for (const char* format : {"table", "json"}) {
      SCOPED_TRACE(cache + " " + format);
      char* findings_text = nullptr;
      char* summary = nullptr;
      // A value the check must overwrite: left at 99, it would fail the sample's comparisons
      // below, which expect no findings.
      size_t findings = 99;
      ASSERT_EQ(zel_relocdb_check(cache.c_str(), format, &findings_text, &findings, &summary),
                ZEL_OK)
          << zel_last_error();
      const RunResult checked =
          RunZel({"--cache-dir", cache, "relocdb", "check", "--format", format});
      // The command's exit status tells whether there are findings: 0 for none, 1 for one or more.
      // The library returns ZEL_OK in both cases and gives the number through its own argument.
      EXPECT_EQ(checked.status, findings == 0 ? 0 : 1);
      EXPECT_EQ(Take(findings_text), checked.out);
      // The library's summary is the bare sentence; the command adds its "zel: " prefix and the
      // line's end.
      EXPECT_EQ("zel: " + Take(summary) + "\n", checked.err);
      // Holds for both databases at once: the sample must have no findings and the one with the
      // gap must have some. Without it, a check that finds nothing anywhere would pass.
      EXPECT_EQ(findings == 0, cache == cache_) << findings;
    }
  }
  // The number and the summary are optional outputs, passed as null here; the findings text is
  // still set to null on failure.
  char* findings_text = reinterpret_cast<char*>(1);
  EXPECT_EQ(zel_relocdb_check(cache_.c_str(), "xml", &findings_text, nullptr, nullptr),
            ZEL_BAD_ARGUMENT);
  EXPECT_EQ(findings_text, nullptr);
  const std::string no_cache = tmp_ / "no-cache";
  EXPECT_EQ(zel_relocdb_check(no_cache.c_str(), nullptr, &findings_text, nullptr, nullptr),
            ZEL_NO_DATABASE);
  EXPECT_EQ(findings_text, nullptr);
  EXPECT_EQ(std::string(zel_last_error()),
            "relocation database " + zel_test::Joined(no_cache, "ZEL") + " does not exist");
}

TEST_F(CApiTest, FailuresNameWhatIsWrong) {
  const std::string none = tmp_ / "none";
  zel_project* project = reinterpret_cast<zel_project*>(1);
  EXPECT_EQ(zel_project_open(none.c_str(), cache_.c_str(), &project), ZEL_NO_PROJECT);
  EXPECT_EQ(project, nullptr);
  EXPECT_EQ(std::string(zel_last_error()),
            none + ": no project here (no standard-basis store STD that opens)");
  const std::string no_cache = tmp_ / "no-cache";
  EXPECT_EQ(zel_project_open(project_dir_.c_str(), no_cache.c_str(), &project), ZEL_NO_DATABASE);
  EXPECT_NE(
      std::string(zel_last_error()).find(zel_test::Joined(no_cache, "ZEL") + " does not exist"),
      std::string::npos);
  // The null callback is not reached: the missing database is reported first.
  EXPECT_EQ(zel_locations(no_cache.c_str(), nullptr, nullptr), ZEL_NO_DATABASE);
  char* facts = nullptr;
  EXPECT_EQ(zel_location_facts(no_cache.c_str(), nullptr, &facts), ZEL_NO_DATABASE);
  EXPECT_EQ(facts, nullptr);
  EXPECT_EQ(zel_project_open(nullptr, nullptr, &project), ZEL_BAD_ARGUMENT);
  EXPECT_EQ(zel_relocate(nullptr, nullptr, nullptr), ZEL_BAD_ARGUMENT);
  // The last argument is only a label for messages, not a file to read: the text is the single
  // byte "{", and the error must name broken.json.
  EXPECT_EQ(zel_project_import((tmp_ / "bad").c_str(), "{", 1, "broken.json"), ZEL_BAD_INPUT);
  EXPECT_NE(std::string(zel_last_error()).find("broken.json"), std::string::npos);

  project = Open(project_dir_);
  ASSERT_NE(project, nullptr);
  // Compared again near the end of the test, so that one export covers the refused calls in
  // between: none of them may leave a change in the project.
  const std::string before = Export(project_dir_);
  zel_relocation unknown = ZEL_RELOCATION_INIT;
  unknown.plant = "NARNIA";
  unknown.run.report_path = (tmp_ / "r.txt").c_str();
  EXPECT_EQ(zel_relocate(project, &unknown, nullptr), ZEL_UNKNOWN_LOCATION);
  zel_relocation unwritable = ZEL_RELOCATION_INIT;
  unwritable.plant = "GERMANY";
  // An existing folder as the report's path cannot be opened for writing. The refusal must come
  // before the project is touched, as the message promises.
  const std::string folder = tmp_ / "a-folder";
  fs::create_directories(folder);
  unwritable.run.report_path = folder.c_str();
  EXPECT_EQ(zel_relocate(project, &unwritable, nullptr), ZEL_BAD_ARGUMENT);
  EXPECT_EQ(std::string(zel_last_error()),
            "the report " + folder + " cannot be written: it is a directory; nothing was changed");
  zel_multipliers out = ZEL_MULTIPLIERS_INIT;
  // The plant's code is good and only the engineering location is unknown, so this shows that the
  // second location is checked too.
  EXPECT_EQ(zel_evaluate_multipliers(project, "36", "Atlantis", &out), ZEL_UNKNOWN_LOCATION);
  EXPECT_EQ(Export(project_dir_), before);
  EXPECT_FALSE(fs::exists(tmp_ / "r.txt"));
  zel_project_close(project);
}

// The library's relocation, scaling and multipliers are what the tool gives
// for the same request.
TEST_F(CApiTest, RunsWriteWhatTheToolWrites) {
  // Two projects imported from the same sample, one run by the tool and one by the library, so
  // that their exports can be compared afterwards.
  const std::string by_tool = NewProject("by-tool");
  const RunResult tool = RunZel({"--cache-dir", cache_, "relocate", by_tool, "--plant", "GERMANY",
                                 "--engr", "UNITED KINGDOM", "--report", tmp_ / "tool.txt"});
  ASSERT_EQ(tool.status, 0) << tool.err;

  zel_project* project = Open(project_dir_);
  ASSERT_NE(project, nullptr);
  const std::string before = Export(project_dir_);
  const std::string report = tmp_ / "api.txt";
  zel_relocation request = ZEL_RELOCATION_INIT;
  // The same request as the tool's, spelt differently: a name in lower case, and the code 41 for
  // UNITED KINGDOM. Equal results below also show that the spellings mean the same.
  request.plant = "germany";
  request.engineering = "41";
  request.run.report_path = report.c_str();
  // The dry run goes first, on the untouched project: it must succeed, report committed as 0 and
  // leave the export equal to before. The real run then reuses the same request with only this
  // flag cleared, so a dry run that did write would spoil the comparison with the tool.
  request.run.dry_run = 1;
  zel_run_result result = ZEL_RUN_RESULT_INIT;
  ASSERT_EQ(zel_relocate(project, &request, &result), ZEL_OK) << zel_last_error();
  EXPECT_EQ(result.committed, 0);
  EXPECT_EQ(Export(project_dir_), before);

  request.run.dry_run = 0;
  ASSERT_EQ(zel_relocate(project, &request, &result), ZEL_OK) << zel_last_error();
  EXPECT_EQ(result.committed, 1);
  EXPECT_EQ(result.warnings, 0);
  // Compared without the histories, whose times differ between the two runs.
  EXPECT_EQ(Export(project_dir_), Export(by_tool));
  EXPECT_EQ(WithoutDate(ReadFile(report)), WithoutDate(ReadFile(tmp_ / "tool.txt")));
  // Taken before the scaling further down, because the call speaks of the last run only.
  const std::string summary = [] {
    char* text = nullptr;
    EXPECT_EQ(zel_last_run_summary(&text), ZEL_OK);
    return Take(text);
  }();
  // The summary is the tool's, but for the directory, which the tool names
  // as it was given.
  EXPECT_EQ(std::regex_replace(summary, std::regex("report: [^\n]*"), ""),
            std::regex_replace(Replaced(tool.out, by_tool, project_dir_),
                               std::regex("report: [^\n]*"), ""));
  EXPECT_NE(summary.find("values changed: " + std::to_string(result.values_changed) + ","),
            std::string::npos);

  zel_multipliers out = ZEL_MULTIPLIERS_INIT;
  ASSERT_EQ(zel_evaluate_multipliers(project, "UNITED KINGDOM", "41", &out), ZEL_OK);
  const RunResult multipliers =
      RunZel({"--cache-dir", cache_, "multipliers", project_dir_, "--plant", "41", "--engr", "41"});
  char line[64];
  // Six decimals, as the tool prints the value, so that the number can be looked up as text in its
  // output without parsing it.
  std::snprintf(line, sizeof line, "MoneyMultiplier = %.6f\n", out.money_multiplier);
  EXPECT_EQ(out.money_multiplier_set, 1);
  EXPECT_NE(multipliers.out.find(line), std::string::npos) << multipliers.out;

  // The scaling runs through the same open handle, on the project the relocation has just changed:
  // a handle serves several runs.
  zel_scaling scaling = ZEL_SCALING_INIT;
  scaling.money = 1.2;
  scaling.manhours = 0.9;
  scaling.capacity = 2;
  scaling.run.report_path = report.c_str();
  ASSERT_EQ(zel_scale(project, &scaling, &result), ZEL_OK) << zel_last_error();
  EXPECT_EQ(result.committed, 1);
  EXPECT_NE(ReadFile(report).find("Updating Manhours and Costs"), std::string::npos);

  char* study = nullptr;
  ASSERT_EQ(zel_compare(project, nullptr, "money", "json", &study), ZEL_OK) << zel_last_error();
  const auto rows = nlohmann::json::parse(Take(study));
  EXPECT_FALSE(rows.empty());
  EXPECT_EQ(zel_compare(project, nullptr, "no-such-column", "json", &study), ZEL_BAD_ARGUMENT);

  // Several formats of one study: each the same as asked alone; a bad one
  // gives none.
  const char* formats[] = {"csv", "svg", "html", "table"};
  // One output for each format, in the same order; each text is released separately, through Take.
  char* texts[std::size(formats)] = {};
  ASSERT_EQ(zel_compare_formats(project, "41", "labour", formats, std::size(formats), texts),
            ZEL_OK)
      << zel_last_error();
  for (std::size_t i = 0; i < std::size(formats); ++i) {
    SCOPED_TRACE(formats[i]);
    ASSERT_EQ(zel_compare(project, "41", "labour", formats[i], &study), ZEL_OK);
    EXPECT_EQ(Take(texts[i]), Take(study));
  }
  // The good format stands before the bad one, so a library that filled the outputs one by one
  // would leave a text in none[0]. Both must be null, which leaves the caller nothing to release.
  const char* with_bad[] = {"csv", "pdf"};
  char* none[2] = {};
  EXPECT_EQ(zel_compare_formats(project, nullptr, nullptr, with_bad, 2, none), ZEL_BAD_ARGUMENT);
  EXPECT_EQ(none[0], nullptr);
  EXPECT_EQ(none[1], nullptr);
  // Asking for no formats at all is an error, not an empty success.
  EXPECT_EQ(zel_compare_formats(project, nullptr, nullptr, formats, 0, texts), ZEL_BAD_ARGUMENT);

  // Every column the library names is one zel_compare sorts by.
  size_t count = 0;
  // The names belong to the library and are not released here, unlike the texts that zel_compare
  // returns.
  const char* const* columns = zel_compare_columns(&count);
  ASSERT_GT(count, 0u);
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(columns[i]);
    EXPECT_EQ(zel_compare(project, nullptr, columns[i], "csv", &study), ZEL_OK) << zel_last_error();
    zel_free(study);
  }

  // The study's CSV as a workbook; what is no CSV writes nothing.
  ASSERT_EQ(zel_compare(project, nullptr, "money", "csv", &study), ZEL_OK);
  const std::string csv = Take(study);
  const std::string book = tmp_ / "study.xlsx";
#ifdef _WIN32
  // The Windows build writes no workbooks: it says so and writes nothing.
  ASSERT_EQ(zel_workbooks_available(), 0);
  EXPECT_NE(zel_compare_workbook(csv.data(), csv.size(), project_dir_.c_str(), nullptr, "money",
                                 book.c_str()),
            ZEL_OK);
  EXPECT_FALSE(std::filesystem::exists(book));
#else
  ASSERT_EQ(zel_workbooks_available(), 1);
  ASSERT_EQ(zel_compare_workbook(csv.data(), csv.size(), project_dir_.c_str(), nullptr, "money",
                                 book.c_str()),
            ZEL_OK)
      << zel_last_error();
  // A workbook is a ZIP package, and ZIP files begin with the letters PK. This tells a real
  // package from CSV text saved under another name without opening it.
  EXPECT_EQ(ReadFile(book).substr(0, 2), "PK");
  // The quote before GERMANY is not closed, so the field runs on to the end of the text and the
  // row cannot be read as CSV.
  const std::string broken = "name,code\n\"GERMANY,36\n";
  const std::string no_book = tmp_ / "broken.xlsx";
  EXPECT_EQ(
      zel_compare_workbook(broken.data(), broken.size(), "p", nullptr, nullptr, no_book.c_str()),
      ZEL_BAD_INPUT);
  EXPECT_FALSE(std::filesystem::exists(no_book));
#endif
  zel_project_close(project);
}

TEST_F(CApiTest, CallbacksReceiveMessagesAndStatusLinesUntilUnset) {
  // Both vectors are handed over as contexts and must live as long as the callbacks are set; the
  // test unsets them further down, before the vectors go.
  std::vector<std::string> messages;
  std::vector<std::string> statuses;
  // Joins the kind, the title if there is one, and the text. A message of kind 0 without a title
  // therefore reads "0 Unable to determine...", which is what the comparison below expects.
  zel_set_message_callback(
      [](const char* text, zel_message_kind kind, const char* title, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(
            std::to_string(kind) + (title ? std::string(" ") + title : "") + " " + text);
      },
      &messages);
  // Joins a status line as percent/line and text, for example "0/1 Relocation: Completed". The
  // text may be null, and appending null to a std::string is undefined, so it is replaced by a
  // marker.
  zel_set_status_callback(
      [](int percent, int line, const char* text, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(
            std::to_string(percent) + "/" + std::to_string(line) + " " + (text ? text : "(null)"));
      },
      &statuses);
  // Past the checks, the system answers an unknown name with its own message.
  zel_set_host_checks(0);
  char code[16] = "";
  EXPECT_EQ(zel_location_code(cache_.c_str(), "Mars", code, sizeof code), ZEL_NOT_FOUND);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "0 Unable to determine the country code for MARS in relocation DB\n");
  // Back on before the relocation: the setting is not tied to a handle and would apply to the
  // calls that follow.
  zel_set_host_checks(1);

  zel_project* project = Open(project_dir_);
  zel_relocation request = ZEL_RELOCATION_INIT;
  request.plant = "GERMANY";
  const std::string report = tmp_ / "r.txt";
  request.run.report_path = report.c_str();
  ASSERT_EQ(zel_relocate(project, &request, nullptr), ZEL_OK) << zel_last_error();
  // Only the presence of the closing line is asked for, not its place or the number of lines, so a
  // run may report more steps without breaking the test.
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "0/1 Relocation: Completed"),
            statuses.end());

  // Unset: nothing more reaches the callbacks.
  zel_set_message_callback(nullptr, nullptr);
  zel_set_status_callback(nullptr, nullptr);
  // The same lookup and relocation that filled the vectors above are repeated after this point.
  // Both counts must stay as they are, and since the calls still succeed or fail as before, the
  // silence comes from the unset callbacks.
  const std::size_t seen = statuses.size();
  zel_set_host_checks(0);
  EXPECT_EQ(zel_location_code(cache_.c_str(), "Mars", code, sizeof code), ZEL_NOT_FOUND);
  zel_set_host_checks(1);
  ASSERT_EQ(zel_relocate(project, &request, nullptr), ZEL_OK) << zel_last_error();
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(statuses.size(), seen);
  zel_project_close(project);
}

TEST_F(CApiTest, InterchangeRoundTrip) {
  const std::string exported = Export(project_dir_);
  const std::string copy = tmp_ / "copy";
  ASSERT_EQ(zel_project_import(copy.c_str(), exported.data(), exported.size(), "export"), ZEL_OK);
  EXPECT_EQ(Export(copy), exported);
  char* database = nullptr;
  ASSERT_EQ(zel_relocdb_export(cache_.c_str(), &database), ZEL_OK);
  const std::string text = Take(database);
  // Compared as parsed values, so differences in spacing between the export and the sample file do
  // not count.
  EXPECT_EQ(nlohmann::ordered_json::parse(text),
            nlohmann::ordered_json::parse(ReadFile(kSampleRelocDb)));
  // The pointer still holds the address that Take released. The failing call must overwrite it
  // with null, or a caller that frees it would free the same text twice.
  EXPECT_EQ(zel_project_export((tmp_ / "none").c_str(), &database), ZEL_NO_PROJECT);
  EXPECT_EQ(database, nullptr);
}

// The file-to-file calls give the text calls' bytes, refuse what the text
// calls refuse with the same messages, and never write an export over a store.
TEST_F(CApiTest, FileToFileImportAndExport) {
  const std::string exported = Export(project_dir_);
  const std::string file = tmp_ / "export.json";
  ASSERT_EQ(zel_project_export_file(project_dir_.c_str(), file.c_str()), ZEL_OK)
      << zel_last_error();
  EXPECT_EQ(ReadFile(file), exported);
  const std::string copy = tmp_ / "copy";
  ASSERT_EQ(zel_project_import_file(copy.c_str(), file.c_str()), ZEL_OK) << zel_last_error();
  EXPECT_EQ(Export(copy), exported);

  const std::string bad = tmp_ / "bad.json";
  // Each row gives the file's text, its path and the start of the expected message. Places inside
  // the file count from 0, so the second area named A is areas/1. The last two rows write no file:
  // one path does not exist, the other is the test's own folder.
  const struct {
    const char* text;  // nullptr: no file at all
    std::string path;
    std::string message;
  } kBad[] = {
      {R"({"records": {"2230": {"Flag": true}}})", bad,
       bad + ": records/2230/Flag: a value of no known kind"},
      {R"({"areas": [{"name": "A"}, {"name": "A"}]})", bad,
       bad + ": areas/1: \"A\" is given twice"},
      {"{\"records\": {", bad, bad + ": not JSON: [json.exception.parse_error.101]"},
      {nullptr, tmp_ / "missing.json", tmp_ / "missing.json: cannot be read"},
      {nullptr, tmp_.path(), tmp_.path() + ": cannot be read (Is a directory)"},
  };
  for (const auto& c : kBad) {
    SCOPED_TRACE(c.message);
    if (c.text) WriteFile(c.path, c.text);
    EXPECT_EQ(zel_project_import_file(copy.c_str(), c.path.c_str()), ZEL_BAD_INPUT);
    // rfind with position 0 tests for a prefix. The JSON parser adds its own details behind the
    // part given in the table, and those are not compared.
    EXPECT_EQ(std::string(zel_last_error()).rfind(c.message, 0), 0u) << zel_last_error();
    // The target already holds a project, so a refused import must leave that project whole, not
    // just return an error.
    EXPECT_EQ(Export(copy), exported);
  }

  // Outputs that are stores, or not regular files, are refused before anything is written.
  WriteFile(file, "kept");
  // The project's own two stores, a store of another project, and a folder: the refusal goes by
  // what the target is, not by whether it belongs to the project being exported.
  for (const std::string& refused :
       {project_dir_ + "/STD", project_dir_ + "/INDEXING.DAT", copy + "/STD", tmp_.path()}) {
    SCOPED_TRACE(refused);
    // A folder has no bytes to read, so before stays empty for it and the comparison of contents
    // below is skipped.
    const std::string before = fs::is_regular_file(refused) ? ReadFile(refused) : "";
    EXPECT_EQ(zel_project_export_file(project_dir_.c_str(), refused.c_str()), ZEL_BAD_ARGUMENT);
    EXPECT_NE(std::string(zel_last_error()).find("nothing was changed"), std::string::npos)
        << zel_last_error();
    if (!before.empty()) {
      EXPECT_EQ(ReadFile(refused), before);
    }
  }
  EXPECT_EQ(Export(project_dir_), exported);
  EXPECT_EQ(Export(copy), exported);
  // The output path is good here and the project is missing. The file must still say "kept", so
  // the output is not emptied before the project has been found.
  EXPECT_EQ(zel_project_export_file((tmp_ / "none").c_str(), file.c_str()), ZEL_NO_PROJECT);
  EXPECT_EQ(ReadFile(file), "kept");
  EXPECT_EQ(zel_project_export_file(project_dir_.c_str(), ""), ZEL_BAD_ARGUMENT);
  EXPECT_EQ(zel_project_import_file(copy.c_str(), nullptr), ZEL_BAD_ARGUMENT);
}

// zel_diff and zel_scenarios: what they refuse before reading anything, and
// the texts they return when no output path is given.
TEST_F(CApiTest, DiffAndScenariosCheckTheirArgumentsAndReturnText) {
  const char* heading =
      "card,set,entry,field,before,after,units before,units after,label,kind,before in "
      "after-currency,relative change,entry change\n";
  // Values that a failing call has to overwrite, with null and with 0: the checks after the first
  // refused call would see them if it returned without touching its outputs.
  char* text = reinterpret_cast<char*>(1);
  size_t count = 7;
  const char* dir = project_dir_.c_str();
  const char* cache = cache_.c_str();
  EXPECT_EQ(zel_diff(nullptr, dir, cache, nullptr, &text, &count), ZEL_BAD_ARGUMENT);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(count, 0u);
  // With neither a path nor a text pointer the result would have nowhere to go. The next call
  // shows that an empty path counts as no path.
  EXPECT_EQ(zel_diff(dir, dir, cache, nullptr, nullptr, nullptr), ZEL_BAD_ARGUMENT);
  EXPECT_EQ(zel_diff(dir, dir, cache, "", nullptr, nullptr), ZEL_BAD_ARGUMENT);
  // A project compared with itself has no changes, so the text is the heading line alone and the
  // count is 0.
  EXPECT_EQ(zel_diff(dir, dir, cache, nullptr, &text, &count), ZEL_OK) << zel_last_error();
  EXPECT_EQ(Take(text), heading);
  EXPECT_EQ(count, 0u);

  const std::string before = Export(project_dir_);
  zel_project* project = Open(project_dir_);
  ASSERT_NE(project, nullptr);
  // The null entry is reached only when the count is 2. The message numbers scenarios from 1, so
  // the entry at index 1 is called scenario 2.
  const char* plants[] = {"GERMANY", nullptr};
  text = reinterpret_cast<char*>(1);
  EXPECT_EQ(zel_scenarios(project, plants, 0, nullptr, nullptr, &text), ZEL_BAD_ARGUMENT);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(zel_scenarios(project, nullptr, 1, nullptr, nullptr, &text), ZEL_BAD_ARGUMENT);
  EXPECT_EQ(zel_scenarios(project, plants, 2, nullptr, nullptr, &text), ZEL_BAD_ARGUMENT);
  EXPECT_EQ(std::string(zel_last_error()), "no plant location given for scenario 2");
  EXPECT_EQ(zel_scenarios(project, plants, 1, nullptr, nullptr, nullptr), ZEL_BAD_ARGUMENT);
  EXPECT_EQ(zel_scenarios(project, plants, 1, nullptr, nullptr, &text), ZEL_OK) << zel_last_error();
  const std::string page = Take(text);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("id=\"scenarios-data\""), std::string::npos);
  EXPECT_NE(page.find("GERMANY (36)"), std::string::npos);
  zel_project_close(project);
  // The scenarios only evaluate locations: the open project must export the same text as before
  // them.
  EXPECT_EQ(Export(project_dir_), before);
}

}  // namespace
}  // namespace zel_test

namespace zel_test {
namespace {

// The rows of changed values that a review page embeds.
std::size_t PageRows(const std::string& page) {
  // Includes the closing ">" of the tag, so the JSON begins right behind the mark. It ends at the
  // next "</script>", which therefore must not occur inside the data. A page without the mark
  // gives 0, which the callers' comparison catches whenever changes are expected.
  const std::string mark = "id=\"review-data\">";
  const std::size_t start = page.find(mark);
  if (start == std::string::npos) return 0;
  const std::size_t from = start + mark.size();
  const nlohmann::json data =
      nlohmann::json::parse(page.substr(from, page.find("</script>", from) - from));
  return data["rows"].size();
}

// A run that lists nothing counts its changes without their values: the
// count is still what the exports before and after differ in.
TEST_F(CApiTest, ARunWithoutListsCountsWhatTheExportsDifferIn) {
  zel_project* project = Open(project_dir_);
  ASSERT_NE(project, nullptr);
  for (const char* plant : {"GERMANY", "CHINA"}) {
    SCOPED_TRACE(plant);
    // Taken anew for each plant, because the runs follow one another on the same project: CHINA
    // starts from what the GERMANY run left, and its count covers that step only.
    const std::string before = Export(project_dir_);
    const std::string report = tmp_ / (std::string("report-") + plant + ".txt");
    // Neither a changes file nor a review page is asked for, which is what makes this a run
    // without lists.
    zel_relocation request = ZEL_RELOCATION_INIT;
    request.plant = plant;
    request.engineering = "UNITED KINGDOM";
    request.run.report_path = report.c_str();
    zel_run_result result = ZEL_RUN_RESULT_INIT;
    ASSERT_EQ(zel_relocate(project, &request, &result), ZEL_OK) << zel_last_error();
    const std::vector<zel_api::Change> diffed = zel_api::DiffProjects(
        nlohmann::ordered_json::parse(before), nlohmann::ordered_json::parse(Export(project_dir_)));
    // Without this, a run that changed nothing and a diff that found nothing would agree at 0 and
    // prove nothing.
    EXPECT_GT(diffed.size(), 0u);
    EXPECT_EQ(static_cast<std::size_t>(result.values_changed), diffed.size());
  }
  zel_project_close(project);
}

// "Values changed" is one number: the result's, the summary's, the changes
// file's lines and the page's rows, for a relocation, the same relocation
// again, a scaling and a run that keeps both locations.
TEST_F(CApiTest, EveryRunCountsItsChangesOnceEverywhere) {
  zel_project* project = Open(project_dir_);
  ASSERT_NE(project, nullptr);
  struct Case {
    const char* what;
    const char* plant;  // nullptr with engineering: kept
    const char* engineering;
    bool scale;
    bool changes_some;
  };
  // The order matters, as each case starts from the project the one before it left. Repeating the
  // relocation is still expected to change values; only the run that keeps both locations, with
  // both names null, must change none.
  const Case cases[] = {
      {"relocate", "GERMANY", "UNITED KINGDOM", false, true},
      {"relocate again", "GERMANY", "UNITED KINGDOM", false, true},
      {"scale", nullptr, nullptr, true, true},
      {"keep both locations", nullptr, nullptr, false, false},
  };
  int run_number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string changes = tmp_ / ("changes" + std::to_string(run_number) + ".csv");
    const std::string page = tmp_ / ("page" + std::to_string(run_number) + ".html");
    // The number goes up only here, in the last of the three names, so the files of one run share
    // it: changes0, page0 and report0, then changes1 and so on.
    const std::string report = tmp_ / ("report" + std::to_string(run_number++) + ".txt");
    // Holds bare pointers into the strings above, which therefore have to live until the run is
    // over. It is filled once and copied into whichever request the case makes.
    zel_run_options run = ZEL_RUN_OPTIONS_INIT;
    run.report_path = report.c_str();
    run.changes_path = changes.c_str();
    run.review_path = page.c_str();
    const std::string before = Export(project_dir_);
    zel_run_result result = ZEL_RUN_RESULT_INIT;
    if (c.scale) {
      zel_scaling request = ZEL_SCALING_INIT;
      request.money = 1.1;
      request.manhours = 1.2;
      request.run = run;
      ASSERT_EQ(zel_scale(project, &request, &result), ZEL_OK) << zel_last_error();
    } else {
      zel_relocation request = ZEL_RELOCATION_INIT;
      request.plant = c.plant;
      request.engineering = c.engineering;
      request.run = run;
      ASSERT_EQ(zel_relocate(project, &request, &result), ZEL_OK) << zel_last_error();
    }
    char* text = nullptr;
    ASSERT_EQ(zel_last_run_summary(&text), ZEL_OK);
    const std::string summary = Take(text);
    std::size_t lines = 0;
    for (char ch : ReadFile(changes)) lines += ch == '\n';
    // An empty file would make this wrap round to a huge number, as the type is unsigned, and the
    // comparisons below would fail rather than pass by chance.
    const std::size_t listed = lines - 1;  // the heading
    EXPECT_EQ(static_cast<std::size_t>(result.values_changed), listed);
    EXPECT_NE(summary.find("  values changed: " + std::to_string(listed) + ", by card:\n"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("  changes: " + std::to_string(listed) + " values, in "),
              std::string::npos)
        << summary;
    EXPECT_EQ(PageRows(ReadFile(page)), listed);
    EXPECT_EQ(listed > 0, c.changes_some) << summary;
    // What the run recorded is what the two exports differ in.
    std::vector<zel_api::Change> diffed = zel_api::DiffProjects(
        nlohmann::ordered_json::parse(before), nlohmann::ordered_json::parse(Export(project_dir_)));
    // A run may leave no report, so a missing file counts as an empty one instead of being read.
    const std::vector<zel_api::SectionCount> sections = zel_api::CountReportSections(
        std::filesystem::exists(report) ? ReadFile(report) : std::string());
    // The changes file lists its rows card by card, in an order that depends on the changes and on
    // the report's sections. The diff has to be put in that order first, or the byte comparison
    // below would fail on equal sets of changes.
    zel_api::OrderByCards(diffed, zel_api::CardOrder(diffed, sections));
    EXPECT_EQ(ReadFile(changes), zel_api::FormatChanges(diffed, /*json_lines=*/false));
    // The per-card lines add up to the total.
    static const std::regex card_line(
        R"(^    .+? +(\d+)(   \(report rows: \d+ of \d+ changed\))?$)");
    // Only lines indented by four spaces with a count at their end, or before the note on report
    // rows, are added up: a line ending in "12   (report rows: 3 of 5 changed)" adds 12. The total
    // lines have two spaces and do not match, so the total is not counted twice.
    std::size_t per_card = 0;
    std::stringstream stream(summary);
    std::string line;
    std::smatch match;
    while (std::getline(stream, line)) {
      if (std::regex_match(line, match, card_line)) per_card += std::stoul(match[1]);
    }
    EXPECT_EQ(per_card, listed) << summary;
    // A run that keeps both locations still succeeds, but its summary must open by saying that
    // there is nothing to relocate, and must name no report.
    if (!c.changes_some) {
      EXPECT_EQ(summary.rfind("zel: nothing to relocate: both locations are kept", 0), 0u)
          << summary;
      EXPECT_EQ(summary.find("report:"), std::string::npos) << summary;
    }
  }
  zel_project_close(project);
}

}  // namespace
}  // namespace zel_test
