// A history entry's parts at the grain of the change: what differs in a
// record or a list of entries is kept, applied both ways byte for byte, lists
// the same changes as the documents' diff, and refuses a value changed since.
#include "api/history_parts.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/project_history.h"
#include "pages/changes.h"
#include "support/reliability_support.h"
#include "support/test_support.h"

namespace {

using nlohmann::ordered_json;

// nlohmann reads a braced list of pairs that each start with a string as an object, so this gives
// {"name": ..., "fields": ...}. ordered_json keeps the keys in that order, which the exact dumps
// compared below depend on.
ordered_json Entry(const std::string& name, ordered_json fields) {
  return {{"name", name}, {"fields", std::move(fields)}};
}

// A list of n entries "Item 0".., each with a code and a rate.
ordered_json Items(int n) {
  // Starting from array() makes n = 0 give [] and not null. Entry i stands at place i, so a name
  // such as "Item 7" also tells where the entry was before an edit.
  ordered_json list = ordered_json::array();
  for (int i = 0; i < n; ++i)
    list.push_back(
        Entry("Item " + std::to_string(i),
              {{"Code", std::to_string(i)}, {"Rate", {{"value", i}, {"units", "USD"}}}}));
  return list;
}

// Builds the smallest project with one member in each of the two sections. The section name and
// the member's key, such as "itemsets" and "2309", are the two steps of a part's "at" path.
ordered_json Project(ordered_json set, ordered_json record) {
  return {{"project", "P"},
          {"records", {{"2230", std::move(record)}}},
          {"itemsets", {{"2309", std::move(set)}}}};
}

// The order of the two keys matters: one edit below swaps them, and the comparison of printed text
// sees it.
const ordered_json kRecord = {{"Currency Symbol", "USD"}, {"Rate", 1}};

// An edit turns a fresh 20-entry list and a fresh copy of kRecord into the "after" side, so no
// case builds on the one before it.
struct EditCase {
  const char* what;
  void (*edit)(ordered_json& set, ordered_json& record);
  const char* whole;  // the section whose member can only be kept whole, or ""
};

const EditCase kEdits[] = {
    {"one value of one entry",
     [](ordered_json& set, ordered_json&) { set[7]["fields"]["Code"] = "x"; }, ""},
    {"a field added to an entry",
     [](ordered_json& set, ordered_json&) { set[3]["fields"]["New"] = "n"; }, ""},
    {"entries added in the middle and at the end",
     [](ordered_json& set, ordered_json&) {
       // The insertion moves Items 5 to 19 to places 6 to 20. "Item last" then goes to place 21,
       // which makes 22 entries.
       set.insert(set.begin() + 5, Entry("Item new", {{"Code", "n"}}));
       set.push_back(Entry("Item last", ordered_json::object()));
     },
     ""},
    {"entries removed from the middle and the end",
     [](ordered_json& set, ordered_json&) {
       // Once Item 4 is gone the entries behind it stand one place lower, so set[10] below is Item
       // 11. Its change has to be matched across the gap: place 11 before, place 10 after.
       set.erase(set.begin() + 4);
       set.erase(set.end() - 1);
       set[10]["fields"]["Code"] = "changed after the gap";
     },
     ""},
    {"every entry's rate and the record's currency",
     [](ordered_json& set, ordered_json& record) {
       // Only the units change, yet all 20 entries differ. The record's own "Rate" is a plain
       // number and stays 1.
       for (ordered_json& entry : set) entry["fields"]["Rate"]["units"] = "EUR";
       record["Currency Symbol"] = "EUR";
     },
     ""},
    {"a field added to the record", [](ordered_json&, ordered_json& record) { record["More"] = 2; },
     ""},
    {"fields removed, and one put first",
     [](ordered_json& set, ordered_json& record) {
       set[3]["fields"].erase("Code");
       // A new key goes to the end of an ordered_json object, so putting "First" in front takes a
       // fresh object into which the old fields are copied.
       ordered_json fields = {{"First", "f"}};
       for (const auto& item : set[4]["fields"].items()) fields[item.key()] = item.value();
       set[4]["fields"] = fields;
       record.erase("Rate");
     },
     ""},
    {"the record's fields in another order",
     [](ordered_json&, ordered_json& record) {
       // The currency changes along with the order. A changed currency alone is kept as a delta,
       // as an earlier case shows; it is the swapped order that makes the record whole here.
       record = {{"Rate", 1}, {"Currency Symbol", "EUR"}};
     },
     "records"},
    {"an entry moved before the others",
     [](ordered_json& set, ordered_json&) {
       // The entry is copied before the erase, which shifts what stands behind it. Item 12 lands
       // at place 2, Items 2 to 11 move to places 3 to 12, and the count stays 20.
       ordered_json moved = set[12];
       set.erase(set.begin() + 12);
       set.insert(set.begin() + 2, moved);
     },
     ""},
    {"the list emptied", [](ordered_json& set, ordered_json&) { set = ordered_json::array(); }, ""},
};

// Takes the document by value and returns the changed copy. left names the side the document holds
// now and wanted the side to reach, so "after", "before" undoes and "before", "after" redoes.
ordered_json Apply(ordered_json document, const ordered_json& parts, const char* left,
                   const char* wanted) {
  for (const ordered_json& part : parts) {
    ordered_json* value = &document;
    // Follows the path one key at a time, so ["itemsets", "2309"] ends at the address of that list
    // inside the copy, and the change is made in place.
    for (const ordered_json& step : part["at"]) value = &(*value)[step.get<std::string>()];
    if (!zel_api::IsDelta(part)) {  // kept whole: the wanted side is the member
      EXPECT_EQ(*value, part[left]);
      *value = part[wanted];
      continue;
    }
    // Without force, ApplyDelta first compares what it finds with the left side. These three tell
    // what it wanted, what it found and why it refused, and are printed if it does.
    ordered_json expected, now;
    std::string why;
    EXPECT_TRUE(zel_api::ApplyDelta(value, part, left, wanted, false, expected, now, why))
        << why << " " << expected.dump() << " / " << now.dump();
  }
  return document;
}

TEST(HistoryPartsTest, KeepsWhatDiffersAndAppliesItBothWaysByteForByte) {
  for (const EditCase& edit : kEdits) {
    SCOPED_TRACE(edit.what);
    const ordered_json before = Project(Items(20), kRecord);
    ordered_json set = Items(20), record = kRecord;
    edit.edit(set, record);
    const ordered_json after = Project(set, record);
    const ordered_json parts = zel_api::PartsOfRun(before, after);
    ASSERT_FALSE(parts.empty());
    for (const ordered_json& part : parts) {
      // An empty whole equals no section name, so in those cases all parts must be deltas. Only a
      // part kept whole carries a "before" member.
      const bool whole = part["at"][0] == edit.whole;
      EXPECT_EQ(zel_api::IsDelta(part), !whole) << part.dump();
      EXPECT_EQ(part.contains("before"), whole) << part.dump();
    }
    // Comparing printed text makes the order of keys and entries count. Going back starts from
    // after and going forward from before, so neither direction leans on the other's result.
    EXPECT_EQ(Apply(after, parts, "after", "before").dump(1), before.dump(1));
    EXPECT_EQ(Apply(before, parts, "before", "after").dump(1), after.dump(1));
    // The parts list the changes the documents' own diff finds.
    EXPECT_EQ(zel_api::FormatChanges(zel_api::ChangesOfParts(parts), false),
              zel_api::FormatChanges(zel_api::DiffProjects(before, after), false));
  }
}

// One value of a large list costs one edit of one field: the entry grows by
// the change, not by the list.
TEST(HistoryPartsTest, OneValueOfALargeListIsOneEditOfOneField) {
  ordered_json after = Items(5000);
  after[4321]["fields"]["Rate"]["value"] = -1;
  // Both lists are given in full, 5000 entries each; the part must still hold a single entry.
  const ordered_json part = zel_api::MemberPart({"itemsets", "2309"}, Items(5000), 3, after, 3);
  ASSERT_TRUE(part.contains("entries")) << part.dump().substr(0, 400);
  // The grain is the field: "Rate" is kept as a pair of its value before and after, units
  // included, though only the number changed. "Code" did not change and is left out.
  EXPECT_EQ(
      part["entries"].dump(),
      R"([{"name":"Item 4321","at_before":4321,"at_after":4321,"fields":{"Rate":[{"value":4321,"units":"USD"},{"value":-1,"units":"USD"}]}}])");
  EXPECT_EQ(part["count_before"], 5000);
  EXPECT_EQ(part["count_after"], 5000);
}

// A value that no longer holds what the run left is refused and named, the
// list left as it was; force sets the rest back all the same.
TEST(HistoryPartsTest, RefusesAValueChangedSinceAndForceRestores) {
  // The run changes one value, removes one field and adds one entry at the end, so the list goes
  // from six entries to seven. The cases below disturb these one at a time.
  ordered_json after = Items(6);
  after[2]["fields"]["Code"] = "run";
  after[4]["fields"].erase("Code");
  after.push_back(Entry("Item added", {{"Code", "a"}}));
  const ordered_json part = zel_api::MemberPart({"itemsets", "2309"}, Items(6), 0, after, 0);
  // expected and now are the dumps ApplyDelta must report on refusal: the entry cut down to the
  // fields concerned, or [] when it is not found at its place.
  struct Since {
    const char* what;
    void (*edit)(ordered_json& list);
    const char* expected;
    const char* now;
    bool outlives_force;  // the change since is not one force takes back
  };
  const Since kSince[] = {
      {"the value the run set", [](ordered_json& list) { list[2]["fields"]["Code"] = "later"; },
       R"([{"name":"Item 2","fields":{"Code":"run"}}])",
       R"([{"name":"Item 2","fields":{"Code":"later"}}])", false},
      {"the field the run removed, put back",
       [](ordered_json& list) { list[4]["fields"]["Code"] = "back"; },
       R"([{"name":"Item 4","fields":{}}])", R"([{"name":"Item 4","fields":{"Code":"back"}}])",
       false},
      {"the entry the run added, removed", [](ordered_json& list) { list.erase(list.end() - 1); },
       R"([{"name":"Item added","fields":{"Code":"a"}}])", "[]", false},
      {"an entry before them removed, so that they moved",
       [](ordered_json& list) { list.erase(list.begin()); },
       R"([{"name":"Item 2","fields":{"Code":"run"}}])", "[]", true},
  };
  for (const Since& since : kSince) {
    SCOPED_TRACE(since.what);
    ordered_json now_list = after;
    since.edit(now_list);
    // Kept to show that a refusal leaves no half-applied change. The forced call below works on
    // the same list and relies on that.
    const ordered_json was = now_list;
    ordered_json expected, now;
    std::string why;
    EXPECT_FALSE(
        zel_api::ApplyDelta(&now_list, part, "after", "before", false, expected, now, why));
    EXPECT_EQ(expected.dump(), since.expected);
    EXPECT_EQ(now.dump(), since.now);
    EXPECT_EQ(now_list, was) << "a refused part changes nothing";
    EXPECT_TRUE(zel_api::ApplyDelta(&now_list, part, "after", "before", true, expected, now, why))
        << why;
    ordered_json restored = Items(6);
    // Force takes back the run's changes only. In the last case Item 0 stays missing, so the list
    // expected is Items 1 to 5, even though the run's entries had moved down one place.
    if (since.outlives_force) since.edit(restored);
    EXPECT_EQ(now_list, restored);
  }
  // An entry added since, beside those the run touched, is a change too.
  ordered_json longer = after;
  // The entries the run touched still hold their values in their places. Only the length differs,
  // eight entries where the run left seven, and that alone must lead to a refusal.
  longer.push_back(Entry("Item later", {}));
  ordered_json expected, now;
  std::string why;
  EXPECT_FALSE(zel_api::ApplyDelta(&longer, part, "after", "before", false, expected, now, why));
  EXPECT_NE(why.find("added or removed since"), std::string::npos) << why;
}

TEST(HistoryPartsTest, ADamagedPartIsRefusedEvenUnderForce) {
  // In turn: an entry without its places or fields, an empty list of entries with only one count,
  // a field with one side instead of a pair, and fields given as a list.
  for (const char* text : {R"({"at":["itemsets","1"],"entries":[{"name":"A"}],"count_before":1})",
                           R"({"at":["itemsets","1"],"entries":[],"count_before":1})",
                           R"({"at":["records","1"],"fields":{"A":[1]}})",
                           R"({"at":["records","1"],"fields":[1,2]})"}) {
    SCOPED_TRACE(text);
    ordered_json value = Items(1);
    // The value is of the kind the path names, a record or a list, so that the refusal comes from
    // the part and not from a mismatched value.
    if (std::string(text).find("records") != std::string::npos) value = kRecord;
    const ordered_json was = value;
    ordered_json expected, now;
    std::string why;
    EXPECT_FALSE(zel_api::ApplyDelta(&value, ordered_json::parse(text), "after", "before", true,
                                     expected, now, why));
    EXPECT_NE(why.find("damaged"), std::string::npos) << why;
    EXPECT_EQ(value, was);
  }
}

// A history written before parts were kept at the grain of the change (each
// changed record and item set whole on both sides) still undoes and redoes
// byte for byte, and still gives the project as it stood.
class WholePartsTest : public zel_test::SampleProjectSuite {};

TEST_F(WholePartsTest, AnOlderEntryOfWholePartsUndoesAndRedoes) {
  const ordered_json before = ordered_json::parse(*original_);
  ordered_json after = before;
  after["records"]["2230"]["Currency Symbol"] = "EUR";
  const std::string set = after["itemsets"].begin().key();
  // A reference into after, so the assignment below changes the document itself. The set and the
  // field are whichever come first in the sample.
  ordered_json& entry = after["itemsets"][set][0]["fields"];
  ASSERT_FALSE(entry.empty());
  entry[entry.begin().key()] = "changed";
  // Gives the place of a key within its section, counted from 0, or -1 if it is absent. Both
  // returns must be long long, because the lambda's return type is deduced from them.
  auto index = [](const ordered_json& section, const std::string& key) {
    long long i = 0;
    for (const auto& item : section.items()) {
      if (item.key() == key) return i;
      ++i;
    }
    return -1LL;
  };
  ordered_json parts = ordered_json::array();
  // The first pair is spelled out so that the type of the braced list can be deduced; the second
  // then needs only braces.
  for (const auto& [section, key] :
       {std::pair<std::string, std::string>{"records", "2230"}, {"itemsets", set}})
    parts.push_back({{"at", {section, key}},
                     {"before", before[section][key]},
                     {"index_before", index(before[section], key)},
                     {"after", after[section][key]},
                     {"index_after", index(after[section], key)}});
  ordered_json file = after;
  // The document holds the state after entry 2, and entry 2's parts lead back to entry 1. Entry 1
  // is the import and has no parts.
  file["history"] = ordered_json::array(
      {{{"n", 1}, {"command", "project import"}},
       {{"n", 2}, {"command", "relocate"}, {"options", ordered_json::array()}, {"parts", parts}}});
  zel_test::TempDir tmp;
  const std::string path = tmp / "older.json", dir = tmp / "older";
  zel_test::WriteFile(path, file.dump(2));
  const auto zel = [](std::vector<std::string> args) {
    args.insert(args.begin(), {"--cache-dir", Cache()});
    return zel_test::RunZel(args);
  };
  // Leaves the history out, so that comparisons see the project's contents alone.
  const auto contents = [&] { return zel({"project", "export", dir, "--no-history"}).out; };
  ASSERT_EQ(zel({"project", "import", dir, path}).status, 0);
  const std::string imported = contents();
  // dir@1 is the project as entry 1 left it, which has to be worked out from the whole parts. Exit
  // status 1 means a difference was found, not a failure.
  const zel_test::RunResult diff = zel({"diff", dir + "@1", dir});
  EXPECT_EQ(diff.status, 1) << diff.err;  // they differ
  EXPECT_NE(diff.out.find("EUR"), std::string::npos) << diff.out;
  const zel_test::RunResult undo = zel({"undo", dir});
  ASSERT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(contents(), *original_);
  ASSERT_EQ(zel({"redo", dir}).status, 0);
  EXPECT_EQ(contents(), imported);
}

// A run that changed values in place (a scaling) is taken back on the stores
// themselves, byte for byte; a value changed since is refused by name, and
// --force restores all the same.
class InPlaceUndoTest : public zel_test::SampleProjectSuite {
 protected:
  static zel_test::RunResult Zel(std::vector<std::string> args) {
    args.insert(args.begin(), {"--cache-dir", Cache()});
    return zel_test::RunZel(args);
  }
  static std::string Contents(const std::string& dir) {
    return Zel({"project", "export", dir, "--no-history"}).out;
  }
  // Runs sql on the project's "STD", as another program editing it would.
  static void Sql(const std::string& dir, const std::string& sql) {
    // ASSERT_EQ returns from the function it stands in, so Sql must return void, and a failed open
    // ends Sql but not the calling test.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/STD").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    // Exactly one row must change. With none, the undo later would have nothing to refuse; with
    // more, other values would be spoilt too.
    EXPECT_EQ(sqlite3_changes(db), 1) << sql;
    sqlite3_close(db);
  }
};

TEST_F(InPlaceUndoTest, AScalingIsTakenBackWhereItsValuesAre) {
  zel_test::TempDir tmp;
  const std::string dir = tmp / "project";
  FreshCopy(dir);
  ASSERT_EQ(
      Zel({"scale", dir, "--money", "1.5", "--manhours", "1.2", "--capacity", "1.1", "--quiet"})
          .status,
      0);
  const std::string scaled = Contents(dir);
  ASSERT_EQ(Zel({"undo", dir}).status, 0);
  EXPECT_EQ(Contents(dir), *original_);
  ASSERT_EQ(Zel({"redo", dir}).status, 0);
  EXPECT_EQ(Contents(dir), scaled);

  // A number the scaling set, changed behind the tool's back.
  const ordered_json history = ordered_json::parse(Zel({"project", "export", dir}).out)["history"];
  const ordered_json& part = history[1]["parts"][0];
  ASSERT_TRUE(part.contains("fields")) << part.dump();
  std::string field;
  // Picks a field whose value after the scaling is a number or a number with units, since the SQL
  // below writes the number column. With several such fields the last one wins.
  for (const auto& [name, change] : part["fields"].items())
    if (change.is_array() && (change[1].is_number() || change[1].is_object())) field = name;
  ASSERT_FALSE(field.empty()) << part.dump();
  // The second step of the part's path is the record's type code, which narrows the update to the
  // object this part describes.
  Sql(dir, "UPDATE fields SET number = 123456 WHERE name = '" + field +
               "' AND object IN (SELECT id FROM objects WHERE class = 1 AND type = " +
               part["at"][1].get<std::string>() + ")");
  const std::string edited = Contents(dir);
  const zel_test::RunResult refused = Zel({"undo", dir});
  EXPECT_EQ(refused.status, 1) << refused.err;
  EXPECT_NE(refused.err.find("\"" + field + "\" was changed since"), std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("123456"), std::string::npos) << refused.err;
  EXPECT_EQ(Contents(dir), edited) << "a refused undo changes nothing";
  // The field edited by hand also returns to its value from before the scaling, so the whole
  // export matches the original again.
  ASSERT_EQ(Zel({"undo", dir, "--force"}).status, 0);
  EXPECT_EQ(Contents(dir), *original_);
}

}  // namespace
