// Hostile input: relocation-database slots of the wrong shape, numbers that
// are not finite, project records of the wrong kind, texts longer than the
// fixed buffers, 8-bit bytes, location names with quotes and SQL in them, and
// interchange files that are not well formed. None may crash, hang or spoil the
// store: each run ends with the system's messages or a clear error, and the
// stores stay sound (every file passes SQLite's integrity check, the project
// exports, and the export imports and exports again the same).
//
// The suite runs in the sanitizer build too, where a write past a buffer or
// undefined arithmetic ends the zel process and so fails the status checks.
#include <gtest/gtest.h>
#include <sqlite3.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/environment.h"
#include "support/reliability_support.h"
#include "support/test_support.h"

namespace {

using nlohmann::ordered_json;
using zel_test::ExportOf;
using zel_test::Joined;
using zel_test::ReadFile;
using zel_test::RunResult;
using zel_test::RunZel;
using zel_test::TempDir;
using zel_test::WriteFile;

constexpr const char* kPlantData = "$$$___Country Data - 36";  // GERMANY, the plant location here
constexpr const char* kNotFinite = " is not a finite number)";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string LastLine(const std::string& text) {
  const auto lines = Lines(text);
  return lines.empty() ? "" : lines.back();
}

// SQLite's own check of a store file.
std::string IntegrityOf(const std::string& path) {
  sqlite3* db = nullptr;
  std::string verdict = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW)
      verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    sqlite3_finalize(check);
  }
  sqlite3_close(db);
  return verdict;
}

// A value rewritten by a mutation, or nullopt to drop the field.
using Mutation = std::function<std::optional<ordered_json>(const ordered_json&)>;

bool IsNumber(const ordered_json& v) { return v.is_number() || v.is_object(); }

const std::string kLongText(2000, 'Q');

// The shapes of wrong values, each applied to every value it fits.
const struct {
  const char* name;
  Mutation mutate;
} kMutations[] = {
    {"a text where a number is",
     [](const ordered_json& v) -> std::optional<ordered_json> {
       return IsNumber(v) ? ordered_json("abc") : v;
     }},
    {"a list where a text is",
     [](const ordered_json& v) -> std::optional<ordered_json> {
       return v.is_string() ? ordered_json::array({"a", "b"}) : v;
     }},
    {"a number where a text is",
     [](const ordered_json& v) -> std::optional<ordered_json> {
       return v.is_string() ? ordered_json(12345.5) : v;
     }},
    {"an empty list",
     [](const ordered_json& v) -> std::optional<ordered_json> {
       return v.is_array() ? ordered_json::array() : v;
     }},
    {"a list longer than any array",
     [](const ordered_json& v) -> std::optional<ordered_json> {
       if (!v.is_array()) return v;
       ordered_json items = ordered_json::array();
       for (int i = 0; i < 300; ++i) items.push_back(std::to_string(i));
       return items;
     }},
    {"list elements longer than a row",
     [](const ordered_json& v) -> std::optional<ordered_json> {
       return v.is_array() ? ordered_json::array({kLongText, kLongText}) : v;
     }},
    {"a text longer than a buffer",
     [](const ordered_json& v) -> std::optional<ordered_json> {
       return v.is_string() ? ordered_json(kLongText) : v;
     }},
    {"8-bit bytes",
     [](const ordered_json& v) -> std::optional<ordered_json> {
       return v.is_string() ? ordered_json("M\u00dcNCHEN \u00ff\u00e9\u0080") : v;
     }},
    {"quotes, SQL and printf directives",
     [](const ordered_json& v) -> std::optional<ordered_json> {
       return v.is_string() ? ordered_json("x'); DROP TABLE objects; -- \" %s%n%s") : v;
     }},
    {"an empty text",
     [](const ordered_json& v) -> std::optional<ordered_json> {
       return v.is_string() ? ordered_json("") : v;
     }},
    {"units longer than a buffer",
     [](const ordered_json& v) -> std::optional<ordered_json> {
       if (!v.is_object()) return v;
       return ordered_json{{"value", v["value"]}, {"units", kLongText}};
     }},
    {"no value at all",
     [](const ordered_json&) -> std::optional<ordered_json> { return std::nullopt; }},
};

// Numbers whose arithmetic overflows (or divides by almost nothing).
const struct {
  const char* name;
  double number;
} kExtremeNumbers[] = {{"1e308", 1e308}, {"-1e308", -1e308}, {"5e-324", 5e-324}, {"0", 0}};

ordered_json MutateFields(const ordered_json& fields, const Mutation& mutate,
                          const std::vector<std::string>& keep = {}) {
  ordered_json out = ordered_json::object();
  for (const auto& [name, value] : fields.items()) {
    if (std::find(keep.begin(), keep.end(), name) != keep.end()) {
      out[name] = value;
    } else if (auto changed = mutate(value)) {
      out[name] = *changed;
    }
  }
  return out;
}

Mutation ExtremeNumber(double number) {
  return [number](const ordered_json& v) -> std::optional<ordered_json> {
    if (v.is_number()) return ordered_json(number);
    if (v.is_object()) return ordered_json{{"value", number}, {"units", v["units"]}};
    return v;
  };
}

class HostileInputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    database_ = new ordered_json(ordered_json::parse(ReadFile(zel_test::kSampleRelocDb)));
    project_ = new ordered_json(ordered_json::parse(ReadFile(zel_test::kSampleProject)));
  }
  static void TearDownTestSuite() {
    delete database_;
    delete project_;
  }

  std::string Cache() const { return tmp_ / "cache"; }
  std::string Project() const { return tmp_ / "project"; }

  // Imports both files (they must import: the hostile part is their content).
  void Import(const ordered_json& database, const ordered_json& project) {
    const RunResult db =
        RunZel({"--cache-dir", Cache(), "relocdb", "import", "-"}, database.dump());
    ASSERT_EQ(db.status, 0) << db.err;
    const RunResult p = RunZel({"project", "import", Project(), "-"}, project.dump());
    ASSERT_EQ(p.status, 0) << p.err;
    original_ = ExportOf(Project());
  }

  // Runs a zel command on the project with the host log; the messages shown.
  RunResult Run(std::vector<std::string> args) {
    std::filesystem::remove(tmp_ / "host-log.jsonl");
    args.insert(args.begin(), {"--cache-dir", Cache(), "--host-log", tmp_ / "host-log.jsonl"});
    return RunZel(args, "", tmp_.path());
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const std::string& line : Lines(ReadFile(tmp_ / "host-log.jsonl"))) {
      const auto call = ordered_json::parse(line);
      if (call["call"] == "m_printf" || call["call"] == "MessageBoxA")
        messages.push_back(call["text"].get<std::string>());
    }
    return messages;
  }
  RunResult Relocate(const std::string& plant = "GERMANY",
                     const std::string& engr = "UNITED KINGDOM") {
    return Run({"relocate", Project(), "--plant", plant, "--engr", engr});
  }
  RunResult Scale() {
    return Run({"scale", Project(), "--money", "1.25", "--manhours", "0.8", "--capacity", "2"});
  }
  RunResult Multipliers() {
    return Run({"multipliers", Project(), "--plant", "36", "--engr", "41"});
  }

  // Runs a command that must end: 0 or 1 (never a signal or a usage error);
  // one that could not write says why and left the project as it was.
  RunResult EndsCleanly(const std::function<RunResult()>& command) {
    const std::string before = ExportOf(Project());
    const RunResult run = command();
    EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status << "\n" << run.err;
    if (run.status == 1 && run.err.find("could not be written") != std::string::npos) {
      EXPECT_NE(LastLine(run.err).find(kNotFinite), std::string::npos) << run.err;
      EXPECT_TRUE(ExportOf(Project()) == before) << "a failed run changed the project";
    }
    return run;
  }
  RunResult Relocates() {
    return EndsCleanly([this] { return Relocate(); });
  }
  RunResult Scales() {
    return EndsCleanly([this] { return Scale(); });
  }
  RunResult Multiplies() {
    return EndsCleanly([this] { return Multipliers(); });
  }

  // Every store passes SQLite's check, and the project exports to a file that
  // imports again and exports the same.
  void ExpectSoundStores() {
    for (const std::string& file :
         {Joined(Project(), "STD"), Joined(Project(), "INDEXING.DAT"), Joined(Cache(), "ZEL")})
      EXPECT_EQ(IntegrityOf(file), "ok") << file;
    const std::string exported = ExportOf(Project());
    ASSERT_FALSE(exported.empty());
    EXPECT_EQ(exported.find("null"), std::string::npos) << "a value that cannot import again";
    const RunResult again = RunZel({"project", "import", tmp_ / "again", "-"}, exported);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(ExportOf(tmp_ / "again"), exported);
  }

  static ordered_json* database_;
  static ordered_json* project_;
  TempDir tmp_;
  std::string original_;
};
ordered_json* HostileInputTest::database_ = nullptr;
ordered_json* HostileInputTest::project_ = nullptr;

// ---- the relocation database ----

TEST_F(HostileInputTest, PlantCountryDataOfTheWrongShape) {
  static const std::vector<std::string> kPowerMessage = {
      "Unable to identify voltages for the relocated power supply frequency"};
  static const std::vector<std::string> kProductivityMessage = {
      "Unable to determine Plant Location Productivity.  Value set to 100.0%."};
  static const std::vector<std::string> kNoSlots = {
      "Unable to determine Plant Location Productivity.  Value set to 100.0%.",
      "Unable to identify voltages for the relocated power supply frequency",
      "Unable to determine CwCraftCode values from reloc DB",
      "Invalid Slot.",
      "Unable to determine CwCraftWageRate values from reloc DB",
      "Warning: Unable to determine IxLocationDescription values from relocation database",
      "Warning: Unable to determine IxLocationFromCodeOfAccount values from relocation database",
      "Warning: Unable to determine IxLocationToCodeOfAccount values from relocation database",
      "Unable to determine IxBaseLocationIndex values from relocation database",
      "Unable to determine IxConstructionLocationIndex values from relocation database",
      "No location index values present for the relocated country."};
  // The messages the system shows for each shape, in kMutations order.
  const std::vector<std::string> kExpected[] = {
      kProductivityMessage,
      kPowerMessage,
      kPowerMessage,
      {"No location index values present for the relocated country."},
      {},
      {},
      kPowerMessage,
      kPowerMessage,
      kPowerMessage,
      kPowerMessage,
      {},
      kNoSlots};
  static_assert(std::size(kExpected) == std::size(kMutations));
  for (std::size_t i = 0; i < std::size(kMutations); ++i) {
    SCOPED_TRACE(kMutations[i].name);
    ordered_json database = *database_;
    database["objects"][kPlantData] =
        MutateFields(database["objects"][kPlantData], kMutations[i].mutate);
    ASSERT_NO_FATAL_FAILURE(Import(database, *project_));
    const RunResult run = Relocate();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Messages(), kExpected[i]);
    EXPECT_NE(ExportOf(Project()), original_);
    ExpectSoundStores();
  }
}

TEST_F(HostileInputTest, RuleSetsAndOtherObjectsOfTheWrongShape) {
  for (const auto& mutation : kMutations) {
    SCOPED_TRACE(mutation.name);
    ordered_json database = *database_;
    for (auto& [name, object] : database["objects"].items()) {
      if (name != "###___Location Symbols" && name != kPlantData)
        object = MutateFields(object, mutation.mutate);
    }
    ASSERT_NO_FATAL_FAILURE(Import(database, *project_));
    Relocates();
    Multiplies();
    ExpectSoundStores();
  }
}

TEST_F(HostileInputTest, ExtremeNumbersInTheDatabaseFailClearlyOrGoOn) {
  for (const auto& extreme : kExtremeNumbers) {
    SCOPED_TRACE(extreme.name);
    ordered_json database = *database_;
    database["objects"][kPlantData] =
        MutateFields(database["objects"][kPlantData], ExtremeNumber(extreme.number));
    ASSERT_NO_FATAL_FAILURE(Import(database, *project_));
    // A result that overflows is never stored: the run fails and says so.
    const RunResult run = Relocates();
    if (run.status == 1) {
      EXPECT_NE(LastLine(run.err).find(kNotFinite), std::string::npos) << run.err;
    }
    Multiplies();
    ExpectSoundStores();
  }
}

// A relocation database made elsewhere may hold numbers that JSON cannot:
// written here straight into the store file.
void SetEveryNumber(const std::string& store, const std::string& object, double number) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* update = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "UPDATE fields SET number = ?1 WHERE kind = 2 AND object IN "
                               "(SELECT id FROM objects WHERE name = ?2)",
                               -1, &update, nullptr),
            SQLITE_OK);
  sqlite3_bind_double(update, 1, number);
  sqlite3_bind_text(update, 2, object.c_str(), -1, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
  EXPECT_GT(sqlite3_changes(db), 0);
  sqlite3_finalize(update);
  sqlite3_close(db);
}

TEST_F(HostileInputTest, NumbersThatAreNotFiniteInTheDatabase) {
  // Each reaches a value the relocation stores; none may be stored.
  static const struct {
    const char* name;
    double number;
  } kCases[] = {
      {"inf", HUGE_VAL}, {"-inf", -HUGE_VAL}, {"NaN", std::numeric_limits<double>::quiet_NaN()}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Import(*database_, *project_));
    SetEveryNumber(Joined(Cache(), "ZEL"), kPlantData, c.number);
    const RunResult run = Relocates();
    EXPECT_EQ(run.status, 1) << run.err;
    // A message without a line end may come before it on the same line.
    const std::string line = LastLine(run.err);
    EXPECT_NE(line.find("zel: " + Project() +
                        ": the project could not be written; nothing was changed (a write of the "
                        "run failed: " +
                        Joined(Project(), "STD") + ": write: the value of \""),
              std::string::npos)
        << line;
    EXPECT_NE(line.find(kNotFinite), std::string::npos) << line;
    EXPECT_EQ(ExportOf(Project()), original_);
    Multiplies();
    ExpectSoundStores();
  }
}

// ---- project records ----

TEST_F(HostileInputTest, ProjectRecordsOfTheWrongKind) {
  // The country keys stay, so that every card relocator reaches its fields.
  const std::vector<std::string> keep = {"Country Base", "Country Symbol", "Currency Symbol",
                                         "Currency Description"};
  std::vector<std::pair<std::string, Mutation>> mutations;
  for (const auto& m : kMutations) mutations.emplace_back(m.name, m.mutate);
  for (const auto& e : kExtremeNumbers) mutations.emplace_back(e.name, ExtremeNumber(e.number));
  for (const auto& [name, mutate] : mutations) {
    SCOPED_TRACE(name);
    ordered_json project = *project_;
    for (const char* section : {"records", "objects"}) {
      for (auto& [key, fields] : project[section].items())
        fields = MutateFields(fields, mutate, keep);
    }
    for (auto& [key, entries] : project["itemsets"].items()) {
      for (auto& entry : entries) entry["fields"] = MutateFields(entry["fields"], mutate, keep);
    }
    for (const char* section : {"areas", "indexing"}) {
      for (auto& entry : project[section])
        entry["fields"] = MutateFields(entry["fields"], mutate, keep);
    }
    ASSERT_NO_FATAL_FAILURE(Import(*database_, project));
    Multiplies();
    Scales();
    Relocates();
    ExpectSoundStores();
  }
}

TEST_F(HostileInputTest, RecordsOfAnotherKindUnderACardsTypeCode) {
  // The T card and the standard-basis record given as item sets, and the W1
  // item set given as a record: each type code opens what is there.
  ordered_json project = *project_;
  ordered_json t_card = project["records"]["2230"];
  project["records"].erase("2230");
  project["itemsets"]["2230"] = ordered_json::array({{{"name", "Item 1"}, {"fields", t_card}}});
  if (project["itemsets"].contains("2307")) {
    project["records"]["2307"] = project["itemsets"]["2307"][0]["fields"];
    project["itemsets"].erase("2307");
  }
  ASSERT_NO_FATAL_FAILURE(Import(*database_, project));
  Multiplies();
  Scales();
  Relocates();
  ExpectSoundStores();
}

TEST_F(HostileInputTest, ProjectAndScenarioNamesLongerThanTheirBuffers) {
  // The host's name buffers hold 259 characters: a longer name is cut to fit,
  // and the cut name names no project.
  ordered_json project = *project_;
  project["project"] = std::string(1000, 'P') + "\u00ff";
  project["scenario"] = std::string(1000, 'S');
  ASSERT_NO_FATAL_FAILURE(Import(*database_, project));
  const RunResult run = Relocates();
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> messages = Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0], "Invalid Project:  Unable to relocate");
  Scales();
  ExpectSoundStores();
}

// Truncates the file at path to its first bytes.
void Truncate(const std::string& path, std::size_t bytes) {
  WriteFile(path, ReadFile(path).substr(0, bytes));
}

// Runs one SQL statement on the store file at path, outside the store's code.
void Sql(const std::string& path, const char* statement) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST_F(HostileInputTest, ProjectFilesThatAreNotStoresAreRefusedAsDamaged) {
  // Each case spoils one file of the project; every command that opens it
  // refuses it with exit 1, naming the file and what is wrong, without hanging
  // on a FIFO and without changing anything.
  static const struct {
    const char* name;
    const char* file;  // the spoiled file, named in the message
    std::function<void(const std::string& path)> spoil;
    const char* says;  // the message after the file's path
  } kCases[] = {
      {"flat file of text", "INDEXING.DAT",
       [](const std::string& p) { WriteFile(p, "not a store"); },
       " is damaged: file is not a database"},
      {"empty flat file", "INDEXING.DAT", [](const std::string& p) { WriteFile(p, ""); },
       " is damaged: its tables are not those of a store"},
      {"flat file a directory", "INDEXING.DAT",
       [](const std::string& p) {
         std::filesystem::remove(p);
         std::filesystem::create_directory(p);
       },
       " is a directory, not a store file"},
      {"store of text", "STD", [](const std::string& p) { WriteFile(p, "not a store either"); },
       " is damaged: file is not a database"},
      {"store cut short", "STD",
       [](const std::string& p) { Truncate(p, std::filesystem::file_size(p) / 2); },
       " is damaged: "},
      {"store with a column renamed", "STD",
       [](const std::string& p) { Sql(p, "ALTER TABLE fields RENAME COLUMN units TO unit"); },
       " is damaged: its tables are not those of a store"},
      {"store with a table more", "STD",
       [](const std::string& p) { Sql(p, "CREATE TABLE extra(x)"); },
       " is damaged: its tables are not those of a store"},
#ifndef _WIN32  // Windows has no FIFO in a folder
      {"store a FIFO", "STD",
       [](const std::string& p) {
         std::filesystem::remove(p);
         ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
       },
       " is a FIFO, not a store file"},
      {"journal a FIFO", "STD-journal",
       [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       " is a FIFO, not a journal: "},
#endif
      {"flat file's journal a directory", "INDEXING.DAT-journal",
       [](const std::string& p) { std::filesystem::create_directory(p); },
       " is a directory, not a journal: "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(Project());
    ASSERT_NO_FATAL_FAILURE(Import(*database_, *project_));
    const std::string path = Joined(Project(), c.file);
    ASSERT_NO_FATAL_FAILURE(c.spoil(path));
    const bool regular = std::filesystem::is_regular_file(path);
    const std::string before = regular ? ReadFile(path) : "";
    const std::string expected = "zel: " + path + c.says;
    for (const RunResult& run : {Relocate(), Scale()}) {
      EXPECT_EQ(run.status, 1) << run.err;
      const std::string line = LastLine(run.err);
      EXPECT_EQ(line.rfind(expected, 0), 0u) << line;
      EXPECT_NE(line.find("; nothing was changed"), std::string::npos) << line;
    }
    const RunResult exported = RunZel({"project", "export", Project()});
    EXPECT_EQ(exported.status, 1);
    EXPECT_EQ(exported.out, "");
    EXPECT_EQ(exported.err.rfind(expected, 0), 0u) << exported.err;
    // The readers of "STD" alone.
    if (std::string(c.file).rfind("STD", 0) == 0) {
      const RunResult multipliers = Multipliers();
      EXPECT_EQ(multipliers.status, 1);
      EXPECT_EQ(multipliers.err.rfind(expected, 0), 0u) << multipliers.err;
    }
    if (regular) {
      EXPECT_EQ(ReadFile(path), before);
    }
  }
  // An import replaces a damaged project; it refuses, before it replaces
  // anything, a file in the way that no rename can replace.
  std::filesystem::remove_all(Project());
  ASSERT_NO_FATAL_FAILURE(Import(*database_, *project_));
  WriteFile(Joined(Project(), "STD"), "not a store");
  const RunResult fresh = RunZel({"project", "import", Project(), zel_test::kSampleProject});
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  const std::string store_before = ReadFile(Joined(Project(), "STD"));
  std::filesystem::remove(Joined(Project(), "INDEXING.DAT"));
  std::filesystem::create_directory(Joined(Project(), "INDEXING.DAT"));
  const RunResult refused = RunZel({"project", "import", Project(), "-"}, project_->dump());
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "zel: <stdin>: " + Joined(Project(), "INDEXING.DAT") +
                             " is a directory and cannot be replaced\n");
  EXPECT_TRUE(ReadFile(Joined(Project(), "STD")) == store_before)
      << "the import replaced STD before it refused";
}

// ---- location names ----

TEST_F(HostileInputTest, LocationNamesWithQuotesSqlAnd8BitBytes) {
  // Upper case, as the system looks names up; each that JSON can hold is given
  // GERMANY's code. 8-bit bytes that are not UTF-8 cannot be in an interchange
  // file: that name is in no database, and its lookup must fail cleanly. The
  // host log shows such bytes as the characters they stand for. A Windows
  // command line is UTF-16: such bytes reach zel.exe as U+FFFD, and so it logs
  // that character.
#ifdef _WIN32
  const std::string kNotUtf8Logged = "\xef\xbf\xbd\xef\xbf\xbd";
#else
  const std::string kNotUtf8Logged = "\xc3\xbf\xc3\xbe";
#endif
  const struct {
    std::string name;
    bool in_database;
    std::string logged;  // the name as the host log shows it, when it differs
  } kNames[] = {{"O'BRIEN'); DROP TABLE OBJECTS; --", true, ""},
                {"\"QUOTED\" PLANT", true, ""},
                {"%S%N%S%N", true, ""},
                {"M\xc3\x9c"
                 "NCHEN",
                 true, ""},
                {"M\xc3\x9c"
                 "NCHEN \xff\xfe",
                 false,
                 "M\xc3\x9c"
                 "NCHEN " +
                     kNotUtf8Logged},
                {std::string(600, 'L'), true, ""}};
  for (const auto& [name, in_database, logged] : kNames) {
    SCOPED_TRACE(name.substr(0, 40));
    ordered_json database = *database_;
    if (in_database) database["objects"]["###___Location Symbols"][name] = 36;
    ASSERT_NO_FATAL_FAILURE(Import(database, *project_));
    const std::string database_before = RunZel({"--cache-dir", Cache(), "relocdb", "export"}).out;

    // Past the tool's checks: the library's own lookups of each name.
    const RunResult code = Run({"--no-checks", "code", name});
    EXPECT_EQ(code.status, 0);
    EXPECT_EQ(code.out, in_database ? "36\n" : "\n");

    // A name longer than the request's field is cut to fit, and then no
    // longer found.
    const bool findable = in_database && name.size() < 512;
    const RunResult run = EndsCleanly([&] {
      return Run({"--no-checks", "relocate", Project(), "--plant", name, "--engr", name});
    });
    EXPECT_EQ(run.status, 0) << run.err;
    if (findable) {
      EXPECT_EQ(Messages(), std::vector<std::string>{});
    } else {
      const std::string shown = logged.empty() ? name.substr(0, 511) : logged;
      const std::vector<std::string> messages = Messages();
      ASSERT_FALSE(messages.empty());
      EXPECT_EQ(messages[0],
                "Unable to determine the country code for " + shown + " in relocation DB\n");
    }
    EXPECT_EQ(RunZel({"--cache-dir", Cache(), "relocdb", "export"}).out, database_before);
    ExpectSoundStores();
  }
}

// ---- interchange files ----

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}
// The place of the innermost of n nested containers under one key each.
std::string Path(const std::string& step, int n) {
  std::string place = step;
  for (int i = 1; i < n; ++i) place += "/" + step;
  return place;
}
std::string Zeros(int n) { return Path("0", n); }

TEST_F(HostileInputTest, InterchangeFilesThatAreNotWellFormed) {
  static const struct {
    std::string text;
    std::string error;
  } kCases[] = {
      {R"({"records": {"1": {"a": 1e999}}})",
       "<stdin>: not JSON: [json.exception.out_of_range.406] number overflow parsing '1e999'"},
      {"{\"records\": {\"1\": {\"a\": \"\xff\"}}}",
       "<stdin>: not JSON: [json.exception.parse_error.101] parse error at line 1, column 26: "
       "syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: "
       "'\"\xff'"},
      {std::string(100000, '[') + std::string(100000, ']'),
       "<stdin>: " + Zeros(127) + ": nested deeper than 128 levels"},
      {std::string(110000, '[') + std::string(110000, ']'),
       "<stdin>: " + Zeros(127) + ": nested deeper than 128 levels"},
      {Repeat("{\"a\":", 30000) + "1" + std::string(30000, '}'),
       "<stdin>: " + Path("a", 127) + ": nested deeper than 128 levels"},
      {R"({"records": {"99999999999": {}}})",
       "<stdin>: records/99999999999: the type code \"99999999999\" is not a number"},
      {R"({"records": {"-1": {}}})", "<stdin>: records/-1: the type code \"-1\" is not a number"},
      {"",
       "<stdin>: not JSON: [json.exception.parse_error.101] parse error at line 1, column 1: "
       "syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
       "literal"},
  };
  ASSERT_NO_FATAL_FAILURE(Import(*database_, *project_));
  const std::string database_before = RunZel({"--cache-dir", Cache(), "relocdb", "export"}).out;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    const RunResult project = RunZel({"project", "import", Project(), "-"}, c.text);
    EXPECT_EQ(project.status, 2);
    EXPECT_EQ(project.err, "zel: " + c.error + "\n");
    EXPECT_EQ(ExportOf(Project()), original_);
    const RunResult database = RunZel({"--cache-dir", Cache(), "relocdb", "import", "-"}, c.text);
    EXPECT_EQ(database.status, 2);
    EXPECT_EQ(RunZel({"--cache-dir", Cache(), "relocdb", "export"}).out, database_before);
  }
  // Read from a file, as it is parsed, the same cases say the same, naming the file.
  const std::string file = tmp_ / "bad.json";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    WriteFile(file, c.text);
    const RunResult project = RunZel({"project", "import", Project(), file});
    EXPECT_EQ(project.status, 2);
    EXPECT_EQ(project.err, "zel: " + file + c.error.substr(std::string("<stdin>").size()) + "\n");
    EXPECT_EQ(ExportOf(Project()), original_);
  }
  ExpectSoundStores();
}

}  // namespace
