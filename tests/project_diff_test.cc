// zel diff and zel scenarios through the real tool on the sample project:
// what each refuses, what the differences of two projects are (the changes
// a run itself lists), and the scenario page against real relocations.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/environment.h"
#include "support/reliability_support.h"
#include "support/test_support.h"

namespace zel_test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// The JSON element id of a page.
json PageData(const std::string& page, const std::string& id) {
  // The opening tag is matched as exact text, attribute order included. A page without it gives a
  // null value, which the callers' is_object checks catch before anything is read from it.
  const std::string open = "<script type=\"application/json\" id=\"" + id + "\">";
  const std::size_t start = page.find(open);
  if (start == std::string::npos) return json();
  const std::size_t body = start + open.size();
  // The data runs from the end of the opening tag to the next closing tag, so it must not contain
  // that tag's text itself. Malformed JSON makes parse throw, which fails the test.
  return json::parse(page.substr(body, page.find("</script>", body) - body));
}

// Gives each test its own folder with a fresh copy of the sample project, so a test may relocate
// or damage its copy without touching another's. Tests compare ExportOf(project_) with *original_
// to show that a command left the project alone.
class ProjectDiffTest : public SampleProjectSuite {
 protected:
  void SetUp() override {
    project_ = tmp_ / "project";
    FreshCopy(project_);
  }

  RunResult Zel(std::vector<std::string> args) {
    // The cache option goes in front of the subcommand: {"diff", a, b} is run as --cache-dir, the
    // cache folder, diff, a, b. The list is taken by value, so the caller's own arguments, such as
    // a table's row, stay as they were.
    args.insert(args.begin(), {"--cache-dir", Cache()});
    return RunZel(args, "", tmp_.path());
  }

  // A copy of the sample project relocated for real to plant (engineering kept
  // unless engr is given); its changes file, CSV, in *changes when asked.
  std::string Relocated(const std::string& name, const std::string& plant,
                        const std::string& engr = "", std::string* changes = nullptr) {
    // The name also forms the paths of the report and the changes file beside the directory, so
    // "germany" takes germany, germany.txt and germany.csv. Calls within one test need different
    // names.
    const std::string dir = tmp_ / name;
    FreshCopy(dir);
    std::vector<std::string> args = {"relocate",
                                     dir,
                                     "--plant",
                                     plant,
                                     "--quiet",
                                     "--report",
                                     tmp_ / (name + ".txt"),
                                     "--changes",
                                     tmp_ / (name + ".csv")};
    if (!engr.empty()) args.insert(args.end(), {"--engr", engr});
    const RunResult run = Zel(args);
    // Expected and not asserted, because a function that returns a string cannot use ASSERT. The
    // caller goes on with the directory even after a failed run.
    EXPECT_EQ(run.status, 0) << run.err;
    if (changes) *changes = ReadFile(tmp_ / (name + ".csv"));
    return dir;
  }

  TempDir tmp_;
  // A path inside tmp_, set by SetUp before each test.
  std::string project_;
};

TEST_F(ProjectDiffTest, MistakesAreRefusedWithStatusTwoAndChangeNothing) {
  const std::string missing = tmp_ / "no-such-project";
  const std::string not_json = tmp_ / "not-a-project.json";
  WriteFile(not_json, "this is not JSON");
  const std::string deep = tmp_ / "deep.json";
  // 100000 opening brackets, each of them closed, are well-formed JSON; the depth alone has to be
  // what gets the file refused, with a message and not a crash.
  WriteFile(deep, std::string(100000, '[') + std::string(100000, ']'));
  // The project's own store file, used below as an output path that must be turned down.
  const std::string store = zel_test::Joined(project_, "STD");
  const struct Case {
    std::string what;
    std::vector<std::string> args;
    std::string err;  // the start of standard error
  } cases[] = {
      {"diff with one project", {"diff", project_}, ""},
      {"diff of a name that is nothing",
       {"diff", project_, missing},
       "zel: " + missing + ": no project directory or interchange file of that name\n"},
      {"diff against a history entry",
       {"diff", project_, project_ + "@3"},
       "zel: " + project_ + "@3: the history has no entry 3\n"},
      {"diff of a file that is no project", {"diff", not_json, project_}, "zel: " + not_json},
      {"diff of a file nested too deeply", {"diff", project_, deep}, "zel: " + deep},
      {"diff of an empty directory",
       {"diff", project_, tmp_.path()},
       "zel: " + tmp_.path() + ": no project here"},
      {"diff written over the project's store",
       {"diff", project_, kSampleProject, "-o", store},
       "zel: the differences " + store},
      {"diff written over the file it reads",
       {"diff", not_json, project_, "-o", not_json},
       "zel: the differences " + not_json},
      {"diff to an empty path", {"diff", project_, project_, "-o", ""}, ""},
      {"scenarios without a plant", {"scenarios", project_}, ""},
      {"scenarios with an empty plant", {"scenarios", project_, "--plant", ""}, "zel: --plant ''"},
      {"scenarios with an unknown plant",
       {"scenarios", project_, "--plant", "GERMANY", "--plant", "Narnia"},
       "zel: --plant 'Narnia'"},
      {"scenarios with an unknown engineering location",
       {"scenarios", project_, "--plant", "GERMANY", "--engr", "Narnia"},
       "zel: --engr 'Narnia'"},
      {"scenarios of no project", {"scenarios", missing, "--plant", "GERMANY"}, "zel: " + missing},
      {"scenarios page over the project's store",
       {"scenarios", project_, "--plant", "GERMANY", "-o", store},
       "zel: the scenarios page " + store},
  };
  // The cases share one project and one set of input files, with no fresh copy in between, so the
  // checks that nothing changed run after every case and name the one that did harm.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult run = Zel(c.args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_FALSE(run.err.empty());
    // Compares only as much of standard error as the case gives. An empty err matches anything,
    // and for those cases the check that some message was printed is the one that counts.
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    EXPECT_EQ(ExportOf(project_), *original_);
    EXPECT_EQ(ReadFile(not_json), "this is not JSON");
  }
  // Nothing but what the test made is left in its folder (apart from the
  // lock files that Windows keeps in folders).
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(tmp_.path())) {
    const std::string name = entry.path().filename().string();
    if (!zel_test::IsFolderLockFile(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  // The names are in sorted order. A page, a temporary file or a "no-such-project" left by a
  // refused run would show up here as an extra name.
  EXPECT_EQ(names, (std::vector<std::string>{"deep.json", "not-a-project.json", "project"}));
}

TEST_F(ProjectDiffTest, TheSameProjectHasNoDifferencesHoweverItIsGiven) {
  const std::string exported = tmp_ / "export.json";
  // The export of the untouched sample, so this file and project_ hold the same values in two
  // forms.
  WriteFile(exported, *original_);
  // The shipped file is written by hand, not in the export's form: read
  // through an import, it still holds the same values.
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {project_, project_}, {project_, exported}, {exported, project_}, {kSampleProject, project_}};
  for (const auto& [a, b] : pairs) {
    SCOPED_TRACE(a + " against " + b);
    const RunResult run = Zel({"diff", a, b});
    EXPECT_EQ(run.status, 0) << run.err;
    // Standard output stays a valid CSV with its heading and no records, while the remark that
    // nothing differs goes to standard error, where it cannot get into a piped file.
    EXPECT_EQ(run.out,
              "card,set,entry,field,before,after,units before,units after,label,kind,before in "
              "after-currency,relative change,entry change\n");
    EXPECT_EQ(run.err, "zel: no differences\n");
  }
}

TEST_F(ProjectDiffTest, TheDifferencesOfARelocationAreTheChangesTheRunListed) {
  std::string run_changes;
  // The relocation lists its own changes as it runs; that file is the yardstick for every diff
  // below, which has to find the same changes from the two states alone.
  const std::string relocated = Relocated("germany", "GERMANY", "UNITED KINGDOM", &run_changes);
  const std::string relocated_file = tmp_ / "germany.json";
  WriteFile(relocated_file, ExportOf(relocated));
  // Makes sure the yardstick holds a known change, Country Symbol from 66 to 36, the number the
  // pages show beside GERMANY. Without it, two lists lacking that change could agree and the test
  // still pass.
  ASSERT_NE(run_changes.find("\nStandard basis,2326,,Country Symbol,66,36,"), std::string::npos);
  const std::string relocated_before = ExportOf(relocated);
  // Directory against directory, file against directory and the other way.
  for (const auto& [a, b] :
       std::vector<std::pair<std::string, std::string>>{{project_, relocated},
                                                        {kSampleProject, relocated},
                                                        {project_, relocated_file},
                                                        {relocated + "@1", relocated}}) {
    SCOPED_TRACE(a + " against " + b);
    const RunResult run = Zel({"diff", a, b});
    // Status 1 says that differences were found, as against 0 for none and 2 for a refused
    // command.
    EXPECT_EQ(run.status, 1) << run.err;
    // Equal byte for byte, heading and order of records included. The pair with "@1" shows that
    // the first history entry is the project as it was before the relocation.
    EXPECT_EQ(run.out, run_changes);
    EXPECT_EQ(run.err, "");
  }
  // The project as the relocation left it is the project now.
  const RunResult same = Zel({"diff", relocated + "@2", relocated});
  EXPECT_EQ(same.status, 0) << same.err;
  // Backwards, every change is turned round.
  const RunResult back = Zel({"diff", relocated, project_});
  EXPECT_EQ(back.status, 1);
  // The line checked above with its two values changed over: 66,36 has become 36,66.
  EXPECT_NE(back.out.find("\nStandard basis,2326,,Country Symbol,36,66,"), std::string::npos);
  EXPECT_EQ(ExportOf(project_), *original_);
  // Reading both sides, their history entries included, has left both projects as they were.
  EXPECT_EQ(ExportOf(relocated), relocated_before);
}

TEST_F(ProjectDiffTest, TheFormatsHoldTheSameDifferences) {
  std::string run_changes;
  const std::string relocated = Relocated("germany", "GERMANY", "", &run_changes);
  const std::string csv = tmp_ / "d.csv", jsonl = tmp_ / "d.jsonl", html = tmp_ / "d.html";
  for (const std::string& path : {csv, jsonl, html}) {
    const RunResult run = Zel({"diff", project_, relocated, "-o", path});
    EXPECT_EQ(run.status, 1) << run.err;
    // Searching backwards from position 0 can match only at the start, so this tests how the
    // output begins. With -o, standard output carries this message and the differences go to the
    // file.
    EXPECT_EQ(run.out.rfind("zel: wrote ", 0), 0u) << run.out;
  }
  EXPECT_EQ(ReadFile(csv), run_changes);

  // JSON lines: one object a line, the CSV's records in its order.
  std::istringstream csv_lines(run_changes), json_lines(ReadFile(jsonl));
  std::string csv_line, json_line;
  std::getline(csv_lines, csv_line);  // the heading
  std::size_t records = 0;
  while (std::getline(json_lines, json_line)) {
    ASSERT_TRUE(std::getline(csv_lines, csv_line));
    const json record = json::parse(json_line);
    // Card and set open each CSV line, as in "Standard basis,2326,", so matching them shows that
    // the records come in the same order. The remaining fields are not compared here.
    EXPECT_EQ(
        csv_line.rfind(
            record["card"].get<std::string>() + "," + record["set"].get<std::string>() + ",", 0),
        0u)
        << csv_line;
    ++records;
  }
  // The CSV must be used up as well. With the assertion inside the loop this makes the number of
  // records equal on both sides.
  EXPECT_FALSE(std::getline(csv_lines, csv_line));
  // An empty JSON lines file would never enter the loop; the floor makes sure that many records
  // were really compared.
  EXPECT_GT(records, 100u);

  // The page: its rows copy as the changes file's lines; its heading names
  // both projects' locations.
  const std::string page = ReadFile(html);
  const json data = PageData(page, "review-data");
  ASSERT_TRUE(data.is_object());
  std::string copied = data["csv_heading"];
  // The last element of each row is its ready-made CSV line. Put after the heading one by one,
  // they must give the relocation's changes file again exactly.
  for (const json& row : data["rows"]) copied += row.back().get<std::string>();
  EXPECT_EQ(copied, run_changes);
  EXPECT_NE(page.find("Differences between projects"), std::string::npos);
  EXPECT_NE(page.find("GERMANY (36)"), std::string::npos);
  EXPECT_NE(page.find("Sample Plant"), std::string::npos);
}

TEST_F(ProjectDiffTest, ScenarioColumnsAreTheRealRelocationsAndNothingChanges) {
  // GERMANY is given twice on purpose: each request keeps a column of its own, in the order given,
  // so columns 0 and 2 must agree and column 1 must differ from them.
  const std::vector<std::string> plants = {"GERMANY", "UNITED KINGDOM", "GERMANY"};
  const std::string page_path = tmp_ / "scenarios.html";
  const RunResult run = Zel({"scenarios", project_, "--plant", plants[0], "--plant", plants[1],
                             "--plant", plants[2], "--engr", "UNITED KINGDOM", "-o", page_path});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ExportOf(project_), *original_);
  const json data = PageData(ReadFile(page_path), "scenarios-data");
  ASSERT_TRUE(data.is_object());
  ASSERT_EQ(data["scenarios"].size(), plants.size());
  EXPECT_EQ(data["scenarios"][0]["plant"], "GERMANY (36)");
  EXPECT_EQ(data["scenarios"][1]["plant"], "UNITED KINGDOM (41)");
  EXPECT_EQ(data["scenarios"][0]["project_factor"], data["scenarios"][2]["project_factor"]);
  EXPECT_NE(data["scenarios"][0]["project_factor"], data["scenarios"][1]["project_factor"]);

  // Each column against the export of the real relocation: every value the
  // relocation changed has its after there; every other row keeps its before.
  std::map<std::string, const json*> rows;
  for (const json& row : data["rows"]) {
    // Card, set, entry and field together name one value, and the diff's records are looked up by
    // the same key. The map holds pointers into data, which is const and outlives it.
    rows[row["card"].get<std::string>() + "|" + row["set"].get<std::string>() + "|" +
         row["entry"].get<std::string>() + "|" + row["field"].get<std::string>()] = &row;
  }
  for (std::size_t s = 0; s < plants.size(); ++s) {
    SCOPED_TRACE(plants[s]);
    // The directory is named by position, real-0 to real-2, because the plant's name would clash
    // for the repeated GERMANY. The engineering location is the one the scenarios were run with.
    const std::string relocated =
        Relocated("real-" + std::to_string(s), plants[s], "UNITED KINGDOM");
    // The same output path is written anew on each pass, so it must be read before the next
    // plant's turn.
    const RunResult diff = Zel({"diff", project_, relocated, "-o", tmp_ / "real.jsonl"});
    ASSERT_EQ(diff.status, 1) << diff.err;
    std::istringstream lines(ReadFile(tmp_ / "real.jsonl"));
    std::string line;
    std::size_t listed = 0;
    while (std::getline(lines, line)) {
      const json change = json::parse(line);
      const std::string key =
          change["card"].get<std::string>() + "|" + change["set"].get<std::string>() + "|" +
          change["entry"].get<std::string>() + "|" + change["field"].get<std::string>();
      // Checked before the lookup because operator[] on the map would add a null pointer for an
      // unknown key, and the next line would follow it.
      ASSERT_TRUE(rows.count(key)) << key;
      // Cells stand in the order of the --plant options, so index s picks the column for
      // plants[s].
      const json& cell = (*rows[key])["scenarios"][s];
      EXPECT_EQ(cell["after"], change["after"]) << key;
      EXPECT_EQ(cell["units_after"], change["units_after"]) << key;
      EXPECT_TRUE(cell["changed"].get<bool>()) << key;
      ++listed;
    }
    EXPECT_EQ(data["scenarios"][s]["values_changed"], listed);
    // The other direction: the loop above showed that every real change is marked in the page, and
    // counting the marked cells shows that the page marks no others.
    std::size_t changed_cells = 0;
    for (const json& row : data["rows"]) {
      const json& cell = row["scenarios"][s];
      if (cell["changed"].get<bool>()) {
        ++changed_cells;
      } else {
        // A cell not marked as changed must repeat the value the project has now.
        EXPECT_EQ(cell["after"], row["before"]) << row["field"];
      }
    }
    EXPECT_EQ(changed_cells, listed);
  }
  // A row is marked exactly when the scenarios do not all leave one value.
  std::size_t marked = 0;
  for (const json& row : data["rows"]) {
    bool differs = false;
    for (const json& cell : row["scenarios"]) {
      // Comparing each cell with the first is enough, since all are equal exactly when each equals
      // the first. Values of 5, 7 and 5 differ through the second cell, and equal numbers in
      // different units count as different too.
      differs = differs || cell["after"] != row["scenarios"][0]["after"] ||
                cell["units_after"] != row["scenarios"][0]["units_after"];
    }
    EXPECT_EQ(row["differs"].get<bool>(), differs) << row["field"];
    marked += differs ? 1 : 0;
  }
  EXPECT_GT(marked, 0u);
  // Together with the check before it, this makes sure that both kinds of row occur, so a mark
  // that was always set or never set could not pass.
  EXPECT_LT(marked, data["rows"].size());
}

TEST_F(ProjectDiffTest, ScenariosOnStandardOutputAndAsAWorkbookChangeNothing) {
  const RunResult page = Zel({"scenarios", project_, "--plant", "GERMANY"});
  ASSERT_EQ(page.status, 0) << page.err;
  // Without -o the page itself is the standard output, beginning with its first byte and with no
  // message ahead of it.
  EXPECT_EQ(page.out.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_EQ(PageData(page.out, "scenarios-data")["scenarios"].size(), 1u);
  const std::string book = tmp_ / "scenarios.xlsx";
  const RunResult workbook =
      Zel({"scenarios", project_, "--plant", "GERMANY", "--plant", "UNITED KINGDOM", "-o", book});
#ifdef _WIN32
  // The Windows build has no workbook writer: it says so and writes none.
  ASSERT_EQ(workbook.status, 2) << workbook.err;
  EXPECT_NE(workbook.err.find("xlsx output is not available in this build"), std::string::npos);
  EXPECT_FALSE(fs::exists(book));
#else
  ASSERT_EQ(workbook.status, 0) << workbook.err;
  // A workbook is a zip archive: it opens with the local header's signature.
  EXPECT_EQ(ReadFile(book).substr(0, 4), std::string("PK\x03\x04", 4));
#endif
  // Stands outside the conditional part, so the project must be unchanged whether the workbook was
  // written or refused.
  EXPECT_EQ(ExportOf(project_), *original_);
}

}  // namespace
}  // namespace zel_test
