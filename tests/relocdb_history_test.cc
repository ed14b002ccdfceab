// The relocation database's own history, through the built tool: every edit
// is listed with who made it, `diff N` gives its cells, `undo` puts the data
// back byte for byte, a dry run lists exactly the cells the real edit then
// changes, and a table from before a later edit needs --yes to put values back.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/object_snapshot.h"
#include "relocdb/database_history.h"
#include "relocdb/location_table.h"
#include "relocdb/relocdb_check.h"
#include "support/environment.h"
#include "support/reliability_support.h"
#include "support/test_support.h"
#include "zel/zel.h"

namespace {

using json = nlohmann::json;
using Rows = std::vector<std::vector<std::string>>;
using zel_test::ReadFile;
using zel_test::RunResult;
using zel_test::RunZel;
using zel_test::TempDir;
using zel_test::WriteFile;

constexpr const char* kRateColumn = "TCard_GpCurrencyConversionRate_US";
constexpr const char* kGermanRateCell = "GERMANY (36) TCard_GpCurrencyConversionRate_US";

class RelocdbHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zel_test::SetEnvironment("USER", "estimator7");
    const RunResult db = Zel({"import", zel_test::kSampleRelocDb});
    ASSERT_EQ(db.status, 0) << db.err;
    shipped_export_ = Export();
    ASSERT_FALSE(shipped_export_.empty());
  }
  void TearDown() override { zel_test::UnsetEnvironment("USER"); }

  RunResult Zel(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--cache-dir", dir_ / "cache", "relocdb"});
    return RunZel(args);
  }
  std::string Export() const {
    const RunResult run = Zel({"export"});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }
  Rows Table(const std::string& name) const {
    const RunResult run = Zel({"export-table", dir_ / name});
    EXPECT_EQ(run.status, 0) << run.err;
    Rows rows;
    std::vector<int> lines;
    std::string error;
    EXPECT_TRUE(zel_relocdb::ReadCsv(ReadFile(dir_ / name), rows, lines, error)) << error;
    return rows;
  }
  // Sets one cell of a location's row.
  static void SetCell(Rows& rows, const std::string& location, const std::string& column,
                      const std::string& value) {
    std::size_t at = 0;
    while (at < rows[0].size() && rows[0][at] != column) ++at;
    ASSERT_LT(at, rows[0].size()) << column;
    for (auto& row : rows) {
      if (row[0] == location) {
        row[at] = value;
        return;
      }
    }
    FAIL() << location;
  }
  std::string WriteTable(const std::string& name, const Rows& rows) const {
    WriteFile(dir_ / name, zel_relocdb::WriteCsv(rows));
    return dir_ / name;
  }
  std::string Rates(const std::string& name, const std::string& body) const {
    WriteFile(dir_ / name, "location,rate,base\n" + body);
    return dir_ / name;
  }
  json History() const {
    const RunResult run = Zel({"history", "--format", "json"});
    EXPECT_EQ(run.status, 0) << run.err;
    return json::parse(run.out);
  }

  TempDir dir_;
  std::string shipped_export_;
};

// Each kind of edit, taken back, leaves the database's export exactly as it
// was before the edit; the history then shows the edit as undone.
TEST_F(RelocdbHistoryTest, UndoOfEachEditRestoresTheExportByteForByte) {
  struct Case {
    const char* name;
    std::function<std::vector<std::string>()> edit;
  };
  const std::vector<Case> cases = {
      {"set-rates",
       [this] {
         return std::vector<std::string>{"set-rates", Rates("r.csv", "GERMANY,0.95,US\n")};
       }},
      {"import-table adds a location and changes a cell",
       [this] {
         Rows rows = Table("t.csv");
         std::vector<std::string> added = rows[2];
         added[0] = "NEW TOWN";
         added[1] = "901";
         rows.push_back(added);
         SetCell(rows, "GERMANY", "TCard_Prepared by", "A. N. Other");
         return std::vector<std::string>{"import-table", WriteTable("edited.csv", rows)};
       }},
      {"relocdb import of another file",
       [this] {
         std::string text = ReadFile(zel_test::kSampleRelocDb);
         const std::string from = "\"GERMANY\": 36,";
         const std::size_t at = text.find(from);
         EXPECT_NE(at, std::string::npos);
         text.replace(at, from.size(), "\"GERMANY\": 36, \"ATLANTIS\": 36,");
         WriteFile(dir_ / "other.json", text);
         return std::vector<std::string>{"import", dir_ / "other.json"};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Export();
    const RunResult edit = Zel(c.edit());
    ASSERT_EQ(edit.status, 0) << edit.err;
    ASSERT_NE(Export(), before);
    const json entry = History().front();
    EXPECT_EQ(entry["who"], "estimator7");
    EXPECT_EQ(entry["undone"], false);
    EXPECT_GT(entry["cells"].get<int>(), 0);

    const RunResult undo = Zel({"undo"});
    ASSERT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(Export(), before);
    const json history = History();
    EXPECT_EQ(history[0]["command"], "relocdb undo");
    EXPECT_EQ(history[0]["undoes"], entry["entry"]);
    EXPECT_EQ(history[1]["undone"], true);
  }
  // Nothing is left to take back: exit 1, and the data stays as shipped.
  const RunResult again = Zel({"undo"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("no edit to take back"), std::string::npos) << again.err;
  EXPECT_EQ(Export(), shipped_export_);
}

// Undo walks back one edit at a time, newest first.
TEST_F(RelocdbHistoryTest, UndoTakesEditsBackNewestFirst) {
  std::vector<std::string> exports{Export()};
  for (const char* rate : {"0.91", "0.92", "0.93"}) {
    const RunResult set = Zel({"set-rates", Rates(std::string("r") + rate + ".csv",
                                                  std::string("GERMANY,") + rate + ",US\n")});
    ASSERT_EQ(set.status, 0) << set.err;
    exports.push_back(Export());
  }
  for (std::size_t back = exports.size() - 1; back > 0; --back) {
    ASSERT_EQ(Zel({"undo"}).status, 0);
    EXPECT_EQ(Export(), exports[back - 1]) << "after undoing down to state " << back - 1;
  }
  const RunResult diff = Zel({"diff", "2"});
  ASSERT_EQ(diff.status, 0) << diff.err;
  EXPECT_EQ(diff.out, std::string(kGermanRateCell) + ": 0.91 -> 0.92\n");
  EXPECT_EQ(Zel({"diff", "99"}).status, 2);
}

// The cells a dry run lists are exactly those the real edit records, and the
// dry run changes nothing.
TEST_F(RelocdbHistoryTest, DryRunListsExactlyTheCellsTheEditChanges) {
  Rows rows = Table("t.csv");
  SetCell(rows, "GERMANY", kRateColumn, "0.97");
  SetCell(rows, "FRANCE", "TCard_Prepared by", "=SUM(A1)");
  SetCell(rows, "UNITED KINGDOM", "TCard_Project Location", "Leeds");
  std::vector<std::string> added = rows[2];
  added[0] = "NEW TOWN";
  added[1] = "902";
  rows.push_back(added);
  const std::string table = WriteTable("edited.csv", rows);
  const std::string rates = Rates("r.csv", "EUR,0.99,US\n");

  for (const std::vector<std::string>& edit :
       {std::vector<std::string>{"import-table", table}, {"set-rates", rates}}) {
    SCOPED_TRACE(edit[0]);
    const std::string before = Export();
    std::vector<std::string> dry = edit;
    dry.push_back("--dry-run");
    const RunResult preview = Zel(dry);
    ASSERT_EQ(preview.status, 0) << preview.err;
    ASSERT_FALSE(preview.out.empty());
    EXPECT_EQ(Export(), before);

    const RunResult real = Zel(edit);
    ASSERT_EQ(real.status, 0) << real.err;
    const int entry = History().front()["entry"];
    const RunResult diff = Zel({"diff", std::to_string(entry)});
    ASSERT_EQ(diff.status, 0) << diff.err;
    EXPECT_EQ(preview.out, diff.out);
  }
}

// A table exported before a later edit would put the edit's values back: it
// is refused without --yes (exit 1, nothing changed) and names each cell with
// when and by whom it was set; a table exported after the edit imports quietly.
TEST_F(RelocdbHistoryTest, StaleTableNeedsYesToPutValuesBack) {
  const Rows old_rows = Table("old.csv");
  const std::string old_table = WriteTable("old.csv", old_rows);
  ASSERT_EQ(Zel({"set-rates", Rates("r.csv", "GERMANY,0.95,US\n")}).status, 0);
  const std::string set_on = History().front()["when"];

  Rows fresh = Table("fresh.csv");
  SetCell(fresh, "FRANCE", "TCard_Project Location", "Lyon");
  const RunResult quiet = Zel({"import-table", WriteTable("fresh.csv", fresh)});
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err.find("warning"), std::string::npos) << quiet.err;

  const std::string before = Export();
  const RunResult refused = Zel({"import-table", old_table});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find(std::string(kGermanRateCell) + ": 0.95 -> 0.9, set on " + set_on +
                             " by estimator7"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(Export(), before);

  // The same holds for a rates table that gives an old rate back.
  const RunResult rate_back = Zel({"set-rates", Rates("back.csv", "GERMANY,0.9,US\n")});
  EXPECT_EQ(rate_back.status, 1);
  EXPECT_EQ(Export(), before);

  const RunResult forced = Zel({"import-table", old_table, "--yes"});
  ASSERT_EQ(forced.status, 0) << forced.err;
  // Every cell of the old table is back, the rate and the location
  // changed since included.
  EXPECT_EQ(Table("now.csv"), old_rows);
}

// The listing in each format: newest first, with the command and its count
// of cells; the shipped database has no history.
TEST_F(RelocdbHistoryTest, HistoryListsEditsNewestFirstInEachFormat) {
  const RunResult empty = Zel({"history", "--format", "csv"});
  ASSERT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.out, "entry,when,who,command,cells,undoes,undone\r\n");

  const std::string rates = Rates("r.csv", "GERMANY,0.95,US\nFRANCE,0.96,US\n");
  ASSERT_EQ(Zel({"set-rates", rates}).status, 0);
  ASSERT_EQ(Zel({"undo"}).status, 0);

  const json history = History();
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0]["entry"], 2);
  EXPECT_EQ(history[0]["undoes"], 1);
  EXPECT_EQ(history[1]["command"], "relocdb set-rates " + rates);
  EXPECT_EQ(history[1]["cells"], 2);
  EXPECT_TRUE(history[1]["undoes"].is_null());

  const RunResult csv = Zel({"history", "--format", "csv"});
  Rows rows;
  std::vector<int> lines;
  std::string error;
  ASSERT_TRUE(zel_relocdb::ReadCsv(csv.out, rows, lines, error)) << error;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][0], "2");
  EXPECT_EQ(rows[2][3], "relocdb set-rates " + rates);
  EXPECT_EQ(rows[2][6], "yes");

  const RunResult table = Zel({"history"});
  ASSERT_EQ(table.status, 0);
  EXPECT_LT(table.out.find("relocdb undo"), table.out.find("relocdb set-rates"));
}

// A rate set with a source carries its date and source: locations --long
// shows them (a database without recorded rates lists as before), and the
// check finds the rate once it is more than a year old, not before.
TEST_F(RelocdbHistoryTest, RatesCarryTheirDateAndSource) {
  const RunResult plain =
      RunZel({"--cache-dir", dir_ / "cache", "locations", "--long", "--format", "json"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_FALSE(json::parse(plain.out)[0].contains("rate_set"));

  WriteFile(
      dir_ / "s.csv",
      "location,rate,base,source\nGERMANY,0.95,US,central bank 2027-01-02\nFRANCE,0.96,US,\n");
  const RunResult sourced = Zel({"set-rates", dir_ / "s.csv"});
  ASSERT_EQ(sourced.status, 0) << sourced.err;
  const std::string when = History().front()["when"];

  const RunResult facts =
      RunZel({"--cache-dir", dir_ / "cache", "locations", "--long", "--format", "json"});
  ASSERT_EQ(facts.status, 0) << facts.err;
  std::map<std::string, std::pair<std::string, std::string>> stamps;
  for (const json& row : json::parse(facts.out))
    stamps[row["name"]] = {row["rate_set"], row["rate_source"]};
  EXPECT_EQ(stamps["GERMANY"],
            std::make_pair(when.substr(0, 10), std::string("central bank 2027-01-02")));
  EXPECT_EQ(stamps["FRANCE"], std::make_pair(when.substr(0, 10), std::string()));
  EXPECT_EQ(stamps["SPAIN"], std::make_pair(std::string(), std::string()));

  std::vector<zu::NamedObject> database;
  ASSERT_TRUE(zu::LoadObjectDatabase(dir_ / "cache/ZEL", database).ok);
  struct Case {
    const char* now;
    std::size_t findings;
  } cases[] = {{"2027-06-01T00:00:00Z", 0}, {"2099-01-01T00:00:00Z", 2}};
  // The date of the rates is today's: a check a year and more later finds them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    std::vector<zel_relocdb::Finding> found;
    const auto days = zel_relocdb::DaysBetween(when, c.now);
    ASSERT_TRUE(days.has_value());
    if (*days <= zel_relocdb::kRateDays && c.findings) GTEST_SKIP() << "the clock is past 2099";
    zel_relocdb::CheckRateDates(database, c.now, found);
    ASSERT_EQ(found.size(), c.findings);
    for (const zel_relocdb::Finding& finding : found) {
      EXPECT_EQ(finding.kind, zel_relocdb::FindingKind::kOutOfDate);
      EXPECT_EQ(finding.slot, kRateColumn);
      EXPECT_NE(finding.detail.find("set on " + when.substr(0, 10) + " by estimator7"),
                std::string::npos)
          << finding.detail;
    }
    if (c.findings) {
      EXPECT_EQ(found[0].location, "GERMANY");
      EXPECT_NE(found[0].detail.find("from central bank 2027-01-02"), std::string::npos);
    }
  }
  // A check today: the fresh rates are no finding.
  const RunResult check = Zel({"check"});
  EXPECT_EQ(check.out.find("out of date"), std::string::npos) << check.out;
}

// The C interface gives the same history, the cells of one entry and undo.
TEST_F(RelocdbHistoryTest, TheCInterfaceListsDiffsAndUndoes) {
  const std::string cache = dir_ / "cache";
  ASSERT_EQ(Zel({"set-rates", Rates("r.csv", "GERMANY,0.95,US\n")}).status, 0);
  char* text = nullptr;
  ASSERT_EQ(zel_relocdb_history(cache.c_str(), &text), ZEL_OK) << zel_last_error();
  EXPECT_EQ(json::parse(text), History());
  zel_free(text);

  ASSERT_EQ(zel_relocdb_diff(cache.c_str(), 1, &text), ZEL_OK) << zel_last_error();
  EXPECT_EQ(json::parse(text), json::parse(R"([{"object": "$$$___Country Data - 36",
      "slot": "TCard_GpCurrencyConversionRate_US", "before": "0.9", "after": "0.95"}])"));
  zel_free(text);
  struct Refusal {
    int entry;
    zel_status status;
  } refusals[] = {{2, ZEL_BAD_INPUT}, {0, ZEL_BAD_ARGUMENT}, {-1, ZEL_BAD_ARGUMENT}};
  for (const Refusal& r : refusals) {
    text = nullptr;
    EXPECT_EQ(zel_relocdb_diff(cache.c_str(), r.entry, &text), r.status) << r.entry;
    EXPECT_EQ(text, nullptr);
  }
  EXPECT_EQ(zel_relocdb_history(cache.c_str(), nullptr), ZEL_BAD_ARGUMENT);

  ASSERT_EQ(zel_relocdb_undo(cache.c_str()), ZEL_OK) << zel_last_error();
  EXPECT_EQ(Export(), shipped_export_);
  EXPECT_EQ(zel_relocdb_undo(cache.c_str()), ZEL_BAD_INPUT);
  EXPECT_NE(std::string(zel_last_error()).find("no edit to take back"), std::string::npos);
  EXPECT_EQ(Export(), shipped_export_);
}

// Every edit rewrites the whole store: the history keeps its newest entries
// up to twice the data, so that a long life of edits does not slow each one
// down, and the newest entries still undo exactly.
// The objects' names and slots, in order, as one comparable value.
std::vector<std::pair<std::string, std::vector<std::pair<std::string, zu::Value>>>> Contents(
    const std::vector<zu::NamedObject>& objects) {
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, zu::Value>>>> out;
  for (const zu::NamedObject& object : objects) out.emplace_back(object.name, object.slots);
  return out;
}

TEST(RelocdbHistoryLimit, OldestEntriesGoOnceTheHistoryOutgrowsTheData) {
  std::vector<zu::NamedObject> data = {
      {"$$$___Country Data - 1", {{"A", zu::Value::Number(1)}, {"B", zu::Value::Text("x")}}},
      {"###___Location Symbols", {{"ONE", zu::Value::Number(1)}}},
      {"###___RelocSet_CardToRules", {}}};
  // A rule set that no edit changes: the data is then larger than one entry.
  for (int slot = 0; slot < 40; ++slot)
    data[2].slots.emplace_back("R" + std::to_string(slot), zu::Value::Text("rule"));
  std::vector<zu::NamedObject> database = data;
  std::vector<std::vector<zu::NamedObject>> states{data};
  for (int edit = 1; edit <= 40; ++edit) {
    data[0].slots[0].second = zu::Value::Number(edit + 1);
    database = zel_relocdb::RecordEdit(database, data, "edit " + std::to_string(edit));
    states.push_back(data);
  }
  const auto history = zel_relocdb::ReadHistory(database);
  ASSERT_FALSE(history.empty());
  EXPECT_LT(history.size(), 40u);
  EXPECT_EQ(history.back().number, 40);
  EXPECT_EQ(history.back().command, "edit 40");
  std::size_t history_slots = 0, data_slots = 0;
  for (const zu::NamedObject& object : database)
    (zel_relocdb::IsHistoryObject(object.name) ? history_slots : data_slots) +=
        object.slots.size() + 1;
  EXPECT_LE(history_slots, zel_relocdb::kHistoryShare * data_slots);
  EXPECT_EQ(Contents(zel_relocdb::DataOf(database)), Contents(states.back()));

  // The entries kept are whole and consecutive: each takes the data back one step.
  for (std::size_t i = history.size(); i-- > 0;) {
    SCOPED_TRACE(history[i].command);
    std::vector<zu::NamedObject> restored;
    std::string error;
    ASSERT_TRUE(zel_relocdb::DataBefore(history[i], states[history[i].number], restored, error))
        << error;
    EXPECT_EQ(Contents(restored), Contents(states[history[i].number - 1]));
  }
}

}  // namespace
