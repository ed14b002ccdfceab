// Interchange files through the zel tool: round trips, and bad input that
// leaves the existing store exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "host/platform/system_error.h"
#include "support/environment.h"
#include "support/reliability_support.h"
#include "support/test_support.h"

namespace {

using zel_test::RunZel;

const char* kProject = R"({
  "project": "Demo Plant",
  "scenario": "Base",
  "records": {
    "2326": { "Country Base": "US", "Currency Conversion Rate": 1, "Note": "line\nfeed" },
    "2230": { "Currency Symbol": "USD", "Depth": { "value": 1.5, "units": "M" } }
  },
  "itemsets": {
    "2307": [ { "name": "Item 1", "fields": { "CwWorkforceNumber": "1" } },
              { "name": "Item 2", "fields": { "CwWorkforceNumber": "2" } } ],
    "2315": [],
    "1805": [ { "name": "Stream 1", "fields": { "Description": "Ethylene", "Unit Cost": 0.42 } } ]
  },
  "areas": [ { "name": "Area 1", "fields": { "ArSoilType": "SOFT CLAY" } } ],
  "objects": { "Standard Basis Input File": { "Pressure Vessel Design Code": "ASME",
                                              "Codes": ["a b", "c \"d\""] } },
  "indexing": [ { "name": "Item 1", "fields": { "IxLocationDescription": "Piping" } } ]
})";

TEST(Interchange, ProjectExportImportExportGivesTheSameFile) {
  zel_test::TempDir dir;
  ASSERT_EQ(RunZel({"project", "import", dir / "p", "-"}, kProject).status, 0);
  auto first = RunZel({"project", "export", dir / "p"});
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(RunZel({"project", "import", dir / "q", "-"}, first.out).status, 0);
  auto second = RunZel({"project", "export", dir / "q"});
  EXPECT_EQ(second.out, first.out);
  // Every section and value kind survives, in the file's order.
  EXPECT_NE(first.out.find("\"Depth\": {\n        \"value\": 1.5,\n        \"units\": \"M\""),
            std::string::npos)
      << first.out;
  EXPECT_NE(first.out.find("\"2315\": []"), std::string::npos);
  EXPECT_LT(first.out.find("\"2326\""), first.out.find("\"2230\"")) << "records keep file order";
  EXPECT_NE(first.out.find("\"indexing\""), std::string::npos);
}

TEST(Interchange, RelocationDatabaseRoundTrip) {
  zel_test::TempDir dir;
  const std::string db =
      R"({"objects": {"###___Location Symbols": {"UNITED STATES": 66, "GERMANY": 36},
    "$$$___Country Data - 66": {"TCard_Currency Name": "US Dollar",
      "GCIVILCard_GpFootingDepth_METRIC": {"value": 1.5, "units": "M"},
      "W2Card_CwCraftCode": ["10", "20"]}}})";
  ASSERT_EQ(RunZel({"--cache-dir", dir.path(), "relocdb", "import", "-"}, db).status, 0);
  auto first = RunZel({"relocdb", "export", "--cache-dir", dir.path()});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("\"UNITED STATES\": 66,"), std::string::npos) << first.out;
  ASSERT_EQ(RunZel({"--cache-dir", dir.path(), "relocdb", "import", "-"}, first.out).status, 0);
  EXPECT_EQ(RunZel({"--cache-dir", dir.path(), "relocdb", "export"}).out, first.out);
}

TEST(Interchange, BadInputNamesFileAndPlaceExitsTwoAndLeavesTheStoreAsItWas) {
  zel_test::TempDir dir;
  ASSERT_EQ(RunZel({"project", "import", dir / "p", "-"}, kProject).status, 0);
  const std::string before = RunZel({"project", "export", dir / "p"}).out;
  struct Case {
    const char* text;
    const char* message;  // what the message must say
  } cases[] = {
      {"{ not json", "bad.json: not JSON"},
      {R"({"records": {"2230": {"Flag": true}}})",
       "bad.json: records/2230/Flag: a value of no known kind"},
      {R"({"records": {"2230": {"Depth": {"value": "1", "units": "M"}}}})",
       "bad.json: records/2230/Depth: a value of no known kind"},
      {R"({"records": {"T card": {}}})",
       "bad.json: records/T card: the type code \"T card\" is not a number"},
      {R"({"itemsets": {"2307": [{"fields": {}}]}})",
       "bad.json: itemsets/2307/0: an entry without a name"},
      {R"({"areas": [{"name": "A"}, {"name": "A"}]})", "bad.json: areas/1: \"A\" is given twice"},
      {R"({"cards": {}})", "bad.json: cards: unknown section"},
      {R"(["a list"])", "bad.json: a project file is a JSON object"},
      // A key given twice would keep only its last value.
      {R"({"records": {"2326": {"Country Base": "US", "Country Base": "DE"}}})",
       "bad.json: records/2326: \"Country Base\" is given twice"},
      {R"({"records": {"2230": {}, "2326": {}, "2230": {}}})",
       "bad.json: records: \"2230\" is given twice"},
      {R"({"itemsets": {"2307": [{"name": "Item 1"}, {"name": "Item 2", "fields": {"A": "1", "A": "2"}}]}})",
       "bad.json: itemsets/2307/1/fields: \"A\" is given twice"},
  };
  for (const Case& c : cases) {
    zel_test::WriteFile(dir / "bad.json", c.text);
    auto run = RunZel({"project", "import", dir / "p", dir / "bad.json"});
    EXPECT_EQ(run.status, 2) << c.text;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(RunZel({"project", "export", dir / "p"}).out, before) << c.text;
  }
  auto missing = RunZel({"project", "import", dir / "p", dir / "missing.json"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("missing.json: cannot be read"), std::string::npos) << missing.err;
  EXPECT_EQ(RunZel({"project", "export", dir / "p"}).out, before);
  for (const auto& entry : std::filesystem::directory_iterator(dir / "p")) {
    EXPECT_EQ(entry.path().filename().string().find(".import-"), std::string::npos)
        << "no staging file is left behind";
  }
}

// A file of many entries is read on one thread while another stores them:
// the error is still the first in the file's order, whether the store refuses
// an entry far before the parser's own error or the parser fails last.
TEST(Interchange, ErrorsOfALargeFileAreTheFirstInTheFilesOrder) {
  zel_test::TempDir dir;
  ASSERT_EQ(RunZel({"project", "import", dir / "p", "-"}, kProject).status, 0);
  const std::string before = RunZel({"project", "export", dir / "p"}).out;
  constexpr int kAreas = 20000;
  struct Case {
    int repeated;  // the area that repeats the name of the one before, or -1
    bool cut_off;  // the file ends in the middle of its text
    std::string message;
  } cases[] = {
      {5, true, "big.json: areas/5: \"Area 4\" is given twice"},
      {kAreas - 1, false,
       "big.json: areas/" + std::to_string(kAreas - 1) + ": \"Area " + std::to_string(kAreas - 2) +
           "\" is given twice"},
      // The parser reaches its error while the store is still far behind.
      {kAreas - 1, true,
       "big.json: areas/" + std::to_string(kAreas - 1) + ": \"Area " + std::to_string(kAreas - 2) +
           "\" is given twice"},
      {-1, true, "big.json: not JSON"},
  };
  for (const Case& c : cases) {
    std::string text = R"({"project": "Big", "areas": [)";
    for (int i = 0; i < kAreas; ++i) {
      const int name = i == c.repeated ? i - 1 : i;
      text += (i ? "," : "") + std::string(R"({"name": "Area )") + std::to_string(name) +
              R"(", "fields": {"ArSoilType": "SOFT CLAY", "ArDepth": 1.5}})";
    }
    text += c.cut_off ? R"(], "objects": {"Stand)" : "]}";
    zel_test::WriteFile(dir / "big.json", text);
    auto run = RunZel({"project", "import", dir / "p", dir / "big.json"});
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(RunZel({"project", "export", dir / "p"}).out, before) << c.message;
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir / "p")) {
    EXPECT_EQ(entry.path().filename().string().find(".import-"), std::string::npos)
        << "no staging file is left behind";
  }
}

TEST(Interchange, ObjectGivenTwiceInARelocationDatabaseFileIsRefused) {
  zel_test::TempDir dir;
  ASSERT_EQ(RunZel({"--cache-dir", dir.path(), "relocdb", "import", "-"},
                   R"({"objects": {"###___Location Symbols": {"GERMANY": 36}}})")
                .status,
            0);
  const std::string before = RunZel({"--cache-dir", dir.path(), "relocdb", "export"}).out;
  auto run = RunZel({"--cache-dir", dir.path(), "relocdb", "import", "-"},
                    R"({"objects": {"$$$___Country Data - 36": {"TCard_Currency Name": "Euro"},
                                    "$$$___Country Data - 36": {"TCard_Currency Symbol": "EUR"}}})");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("<stdin>: objects: \"$$$___Country Data - 36\" is given twice"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(RunZel({"--cache-dir", dir.path(), "relocdb", "export"}).out, before);
}

// The directory an import would make is made only for a file that imports.
TEST(Interchange, BadFileForAMissingDirectoryMakesNoDirectory) {
  zel_test::TempDir dir;
  for (const char* text : {"{ not json", R"({"cards": {}})"}) {
    auto project = RunZel({"project", "import", dir / "new/project", "-"}, text);
    EXPECT_EQ(project.status, 2) << text;
    auto db = RunZel({"--cache-dir", dir / "new/cache", "relocdb", "import", "-"}, text);
    EXPECT_EQ(db.status, 2) << text;
    EXPECT_FALSE(std::filesystem::exists(dir / "new")) << text;
  }
  EXPECT_EQ(RunZel({"project", "import", dir / "new/project", "-"}, kProject).status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "new/project/STD"));
}

TEST(Interchange, ProjectDirectoryThatCannotBeMadeIsAClearError) {
  zel_test::TempDir dir;
  zel_test::WriteFile(dir / "file", "");
  const std::string tooLong(300, 'a');  // longer than a file name may be
  struct Case {
    std::string project, message;
  } cases[] = {
      {dir / "file/project", "cannot make the directory " + (dir / "file/project")},
      {dir / tooLong, "cannot make the directory " + (dir / tooLong) + " ("},
  };
  for (const Case& c : cases) {
    auto run = RunZel({"project", "import", c.project, "-"}, kProject);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("<stdin>: " + c.message), std::string::npos) << run.err;
  }
}

TEST(Interchange, ExportOfAMissingStoreFailsAndCreatesNothing) {
  zel_test::TempDir dir;
  auto run = RunZel({"project", "export", dir / "none"});
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "none"));
  auto db = RunZel({"--cache-dir", dir.path(), "relocdb", "export"});
  EXPECT_EQ(db.status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "ZEL"));
}

// ---- an old project that cannot be opened ----

// The files of a project directory, by name, with their bytes.
std::map<std::string, std::string> FilesOf(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (zel_test::IsFolderLockFile(name)) continue;  // it holds the last holder's pid
    files[name] = entry.is_symlink() ? "-> " + std::filesystem::read_symlink(entry).string()
                                     : zel_test::ReadFile(entry.path().string());
  }
  return files;
}

// An import never takes an old STD that the system failed to open for one
// that is not there: it cannot tell whether a run has it open, so it fails,
// exit 1, with the project exactly as it was. Commands that read the project
// say the same, never "no project".
TEST(ImportOverUnreadableProject, FailsWithNothingChangedAndTheReasonNamed) {
  ZEL_SKIP_WITHOUT_FAULT_SWITCHES();
  zel_test::TempDir dir;
  const std::string project = dir / "p";
  ASSERT_EQ(RunZel({"project", "import", project, "-"}, kProject).status, 0);
  const std::string before = RunZel({"project", "export", project}).out;
  const auto files_before = FilesOf(project);
  const std::string std_path =
      std::filesystem::canonical(zel_test::Joined(project, "STD")).string();
  const std::string kEio = std_path +
                           ": cannot be opened for writing (unable to open database file: " +
                           zu::platform::SystemErrorText(zu::platform::IoErrorCode()) + ")";
  {
    zel_test::ScopedEnv eio("ZEL_FAULT_OPEN_EIO", "STD");
    const zel_test::RunResult import =
        RunZel({"project", "import", project, zel_test::kSampleProject});
    EXPECT_EQ(import.status, 1);
    EXPECT_EQ(import.err, "zel: " + zel_test::kSampleProject + ": " + kEio + "; the project in " +
                              project + " was not replaced, nothing was changed\n");
    const zel_test::RunResult exported = RunZel({"project", "export", project});
    EXPECT_EQ(exported.status, 1);
    EXPECT_EQ(exported.err, "zel: " + kEio + "; nothing was changed\n");
  }
  EXPECT_TRUE(FilesOf(project) == files_before) << "the import changed or left files";
  EXPECT_EQ(RunZel({"project", "export", project}).out, before);
  // Without the fault the same import goes ahead.
  EXPECT_EQ(RunZel({"project", "import", project, zel_test::kSampleProject}).status, 0);
  EXPECT_NE(RunZel({"project", "export", project}).out, before);
}

// What the old STD is decides whether an import replaces it: a missing or
// damaged store is replaced; one whose path the system cannot even look at
// (here a link to itself) is not.
TEST(ImportOverUnreadableProject, DamagedOrMissingIsReplacedUnopenableIsNot) {
  const struct {
    const char* what;
    void (*spoil)(const std::string& std_path);
    int status;
    std::string err;  // after "zel: <file>: <STD>"
  } cases[] = {
      {"missing", [](const std::string& path) { std::filesystem::remove(path); }, 0, ""},
      {"damaged", [](const std::string& path) { zel_test::WriteFile(path, "not a store"); }, 0, ""},
      {"a link to itself",
       [](const std::string& path) {
         std::filesystem::remove(path);
         std::error_code error;  // the case is skipped where no link can be made
         std::filesystem::create_symlink("STD", path, error);
       },
       1,
       " cannot be opened: Too many levels of symbolic links; the project in {dir} was not "
       "replaced, nothing was changed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zel_test::TempDir dir;
    const std::string project = dir / "p";
    ASSERT_EQ(RunZel({"project", "import", project, "-"}, kProject).status, 0);
    const std::string std_path = zel_test::Joined(project, "STD");
    c.spoil(std_path);
    // Windows lets only privileged users make links (and Wine none at all).
    if (c.status != 0 && !std::filesystem::is_symlink(std::filesystem::symlink_status(std_path)))
      GTEST_SKIP() << "no links can be made here";
    const auto files_before = FilesOf(project);
    const zel_test::RunResult import = RunZel({"project", "import", project, "-"}, kProject);
    EXPECT_EQ(import.status, c.status) << import.err;
    if (c.status == 0) {
      EXPECT_EQ(import.err, "");
      EXPECT_EQ(RunZel({"project", "import", dir / "fresh", "-"}, kProject).status, 0);
      EXPECT_EQ(RunZel({"project", "export", project}).out,
                RunZel({"project", "export", dir / "fresh"}).out);
    } else {
      std::string err = c.err;
      err.replace(err.find("{dir}"), 5, project);
      EXPECT_EQ(import.err, "zel: <stdin>: " + std::filesystem::absolute(std_path).string() + err);
      EXPECT_TRUE(FilesOf(project) == files_before) << "the import changed or left files";
      const zel_test::RunResult relocate = RunZel({"relocate", project, "--plant", "GERMANY"});
      EXPECT_EQ(relocate.status, 1);
      EXPECT_NE(relocate.err.find("Too many levels of symbolic links"), std::string::npos)
          << relocate.err;
    }
  }
}

TEST(CommandLine, BadCommandLinesGetUsageAndStatusTwo) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"frobnicate"}, {"project"}, {"project", "import"}}) {
    auto run = RunZel(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(run.err.empty());
  }
  EXPECT_EQ(RunZel({"--help"}).status, 0);
}

}  // namespace
