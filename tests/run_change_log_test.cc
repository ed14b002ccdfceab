// The changes a run's stores record as it writes: for edits made straight on
// the stores (values changed in place, item sets rebuilt as they were, with
// entries gone, moved or added, records and objects), the same changes
// in the same order as the difference of the exports before and after, both
// for a run that began its batch and for one inside another run's batch; and,
// from the same reading of the record, the history's parts and locations as
// the exports before and after give them.
#include "host/run_change_log.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/project_history.h"
#include "host/project_run.h"
#include "host/store_file.h"
#include "host/system_constants.h"
#include "pages/changes.h"
#include "support/reliability_support.h"
#include "support/test_support.h"

namespace zel_test {
namespace {

using nlohmann::ordered_json;
using zu::ObjectClass;
using zu::StoreFile;

// Rebuild edits expect exactly this many entries and pick them by index, so a sample set of
// another size stops those edits at their size check.
constexpr int kCraftSet = 2309;  // twelve entries, "Item 1" to "Item 12"
constexpr int kLocationRecord = 2230;

zu::Value Text(const std::string& text) {
  zu::Value value;
  value.kind = zu::ValueKind::kText;
  value.text = text;
  return value;
}

// An entry held apart from its store. It keeps no id, because Rebuild saves the fields under the
// id that CreateObject returns for the new entry.
struct Entry {
  std::string name;
  std::vector<zu::Field> fields;
};

// Copies the set in the order the store lists it, which is the order Rebuild writes back. A failed
// load is reported but does not stop the loop, since a fatal assertion cannot be used in a
// function that returns a value.
std::vector<Entry> EntriesOf(StoreFile& store, int type) {
  std::vector<Entry> entries;
  for (const auto& [name, id] : store.ObjectNamesAndIds(ObjectClass::kEntry, type)) {
    Entry& entry = entries.emplace_back();
    entry.name = name;
    EXPECT_TRUE(store.LoadFields(id, entry.fields));
  }
  return entries;
}

// Deletes every entry of the set and makes entries again, in order.
void Rebuild(StoreFile& store, int type, const std::vector<Entry>& entries) {
  // A fatal failure here returns from Rebuild alone; the edit that called it goes on, though the
  // test is marked failed. With an empty list the loop below does nothing and the set stays
  // without entries.
  ASSERT_TRUE(store.DeleteObjects(ObjectClass::kEntry, type)) << store.last_error();
  for (const Entry& entry : entries) {
    const std::int64_t id = store.CreateObject(ObjectClass::kEntry, type, entry.name);
    ASSERT_NE(id, 0) << store.last_error();
    ASSERT_TRUE(store.SaveFields(id, entry.fields)) << store.last_error();
  }
}

// Changes the first field of that name where it stands, so the order of the fields is kept; a name
// not found goes to the end, as "CwNewField" does in the first edit.
void SetField(std::vector<zu::Field>& fields, const std::string& name, const std::string& text) {
  for (zu::Field& field : fields) {
    if (field.first == name) {
      field.second = Text(text);
      return;
    }
  }
  fields.emplace_back(name, Text(text));
}

// One edit and the text that names it in a failure's trace. Each edit gets a fresh copy of the
// project, so none builds on another. It returns void, which the ASSERT macros inside the lambdas
// need.
struct EditCase {
  const char* what;
  std::function<void(StoreFile&)> edit;
};

const EditCase kEdits[] = {
    {"a value changed in place, then again, then back",
     [](StoreFile& store) {
       const std::int64_t id = store.FindObject(ObjectClass::kEntry, kCraftSet, "Item 3");
       std::vector<zu::Field> fields;
       ASSERT_TRUE(store.LoadFields(id, fields));
       SetField(fields, "CwCraftCode", "77");
       ASSERT_TRUE(store.SaveFields(id, fields));
       // The fields still hold "77" from the first save. The exports see only the end states, so
       // the record must give one step from the original value to "78", with no trace of "77".
       SetField(fields, "CwCraftCode", "78");
       SetField(fields, "CwNewField", "x");
       ASSERT_TRUE(store.SaveFields(id, fields));
       // A second entry written, then put back as it was: no change at all.
       const std::int64_t other = store.FindObject(ObjectClass::kEntry, kCraftSet, "Item 5");
       std::vector<zu::Field> kept;
       ASSERT_TRUE(store.LoadFields(other, kept));
       // The edit works on a copy, so that the untouched fields can be saved back afterwards.
       std::vector<zu::Field> changed = kept;
       SetField(changed, "CwCraftCode", "1");
       ASSERT_TRUE(store.SaveFields(other, changed));
       ASSERT_TRUE(store.SaveFields(other, kept));
     }},
    {"a set rebuilt as it was but for one value",
     [](StoreFile& store) {
       std::vector<Entry> entries = EntriesOf(store, kCraftSet);
       ASSERT_EQ(entries.size(), 12u);
       // Index 7 is the eighth entry. The other eleven are deleted and made again with the same
       // fields, and must not show up as changes.
       SetField(entries[7].fields, "CwCraftCode", "99");
       Rebuild(store, kCraftSet, entries);
     }},
    {"a set rebuilt with an entry gone, one moved and two added",
     [](StoreFile& store) {
       const std::vector<Entry> found = EntriesOf(store, kCraftSet);
       ASSERT_EQ(found.size(), 12u);
       std::vector<Entry> entries;
       for (std::size_t i = 0; i < found.size(); ++i) {
         // Counting from one, the second and fifth entries are skipped here and the second comes
         // back after the seventh. The order becomes 1, 3, 4, 6, 7, 2, 8 to 12, then the two new
         // ones: 13 entries.
         if (i == 4 || i == 1) continue;  // gone; moved
         entries.push_back(found[i]);
         if (i == 6) {  // "Item 2" moved here, with a value of its own
           entries.push_back(found[1]);
           SetField(entries.back().fields, "CwCraftCode", "55");
         }
       }
       // One new entry has no fields at all and the next has one, so both forms of an added entry
       // are covered.
       entries.push_back({"Item 40", {}});
       entries.push_back({"Item 41", {{"CwCraftCode", Text("3")}}});
       Rebuild(store, kCraftSet, entries);
     }},
    {"a set emptied, a record and an object changed",
     [](StoreFile& store) {
       // Only the entries go; the item set's own object stays, unlike in the last edit.
       Rebuild(store, kCraftSet, {});
       const std::int64_t record = store.FindObject(ObjectClass::kRecord, kLocationRecord, "");
       ASSERT_NE(record, 0);
       std::vector<zu::Field> fields;
       ASSERT_TRUE(store.LoadFields(record, fields));
       SetField(fields, "Project Location", "Elsewhere");
       ASSERT_TRUE(store.SaveFields(record, fields));
     }},
    {"the location record made anew at the end of the records, with a new currency",
     [](StoreFile& store) {
       const std::int64_t record = store.FindObject(ObjectClass::kRecord, kLocationRecord, "");
       ASSERT_NE(record, 0);
       std::vector<zu::Field> fields;
       ASSERT_TRUE(store.LoadFields(record, fields));
       SetField(fields, "Currency Symbol", "EUR");
       // The fields were loaded before this, since the new record is filled from them.
       ASSERT_TRUE(store.DeleteObject(record)) << store.last_error();
       const std::int64_t anew = store.CreateObject(ObjectClass::kRecord, kLocationRecord, "");
       ASSERT_NE(anew, 0) << store.last_error();
       ASSERT_TRUE(store.SaveFields(anew, fields)) << store.last_error();
     }},
    {"an item set removed, an object removed and one added",
     [](StoreFile& store) {
       ASSERT_TRUE(store.DeleteObjects(ObjectClass::kEntry, kCraftSet));
       // The set is an object of its own class under the same type number as its entries, so it is
       // deleted separately.
       const std::int64_t set = store.FindObject(ObjectClass::kItemSet, kCraftSet, "");
       ASSERT_NE(set, 0);
       ASSERT_TRUE(store.DeleteObject(set)) << store.last_error();
       const auto objects = store.Objects(ObjectClass::kObject);
       ASSERT_FALSE(objects.empty());
       // These refer into the local list, not the store, so the type is still usable after the
       // object is deleted.
       const auto& [type, name] = objects.front();
       ASSERT_TRUE(store.DeleteObject(store.FindObject(ObjectClass::kObject, type, name)));
       const std::int64_t added = store.CreateObject(ObjectClass::kObject, type, "A new basis");
       ASSERT_NE(added, 0) << store.last_error();
       ASSERT_TRUE(store.SaveFields(added, {{"Code", Text("N")}})) << store.last_error();
     }},
};

class RunChangeLogTest : public SampleProjectSuite, public ::testing::WithParamInterface<bool> {};

TEST_P(RunChangeLogTest, RecordsWhatTheExportsDiffer) {
  const bool inside_another_run = GetParam();
  for (const EditCase& edit : kEdits) {
    SCOPED_TRACE(edit.what);
    TempDir tmp;
    const std::string dir = tmp / "project";
    FreshCopy(dir);
    std::vector<zel_api::Change> recorded;
    ordered_json parts, locations;
    {
      // Declared before the inner run, so it is destroyed after it, and it commits only once the
      // inner run has.
      std::unique_ptr<zu::ProjectRun> outer;
      if (inside_another_run) {
        outer = std::make_unique<zu::ProjectRun>(dir);
        ASSERT_TRUE(outer->Started());
      }
      zu::ProjectRun run(dir);
      ASSERT_TRUE(run.Started());
      // Asked for before the store is opened and edited, so that the whole edit falls within the
      // record.
      zu::RunChangeLog* log = run.RecordChanges();
      ASSERT_NE(log, nullptr);
      const std::shared_ptr<StoreFile> store =
          StoreFile::Open(dir + "/" + kStandardBasisStore, false);
      ASSERT_NE(store, nullptr);
      edit.edit(*store);
      std::string error;
      zel_api::RunParts history(*log);
      // One pass feeds both the list of changes and the history, so Finish can only come after it.
      // Both are taken before the run commits.
      ASSERT_TRUE(zel_api::ChangesOfRun(
          *log, [&](zel_api::Change&& change) { recorded.push_back(std::move(change)); }, &history,
          error))
          << error;
      ASSERT_TRUE(history.Finish(parts, locations, error)) << error;
      ASSERT_TRUE(run.Commit().ok);
      if (outer) {
        ASSERT_TRUE(outer->Commit().ok);
      }
    }
    // Exported once the scope above has closed and both runs have committed.
    const ordered_json before = ordered_json::parse(*original_);
    const ordered_json after = ordered_json::parse(ExportOf(dir));
    const std::vector<zel_api::Change> diffed = zel_api::DiffProjects(before, after);
    // Without this, an edit that did nothing would pass, as two empty lists compare equal.
    EXPECT_FALSE(diffed.empty());
    // Comparing the formatted text makes the order of the changes count as well as their content.
    EXPECT_EQ(zel_api::FormatChanges(recorded, false), zel_api::FormatChanges(diffed, false));
    EXPECT_EQ(parts.dump(1), zel_api::PartsOfRun(before, after).dump(1));
    EXPECT_EQ(locations["before"], zel_api::LocationOf(before));
    EXPECT_EQ(locations["after"], zel_api::LocationOf(after));
  }
}

// Runs the whole table of edits twice: false for a run with its own batch, true for one inside
// another's.
INSTANTIATE_TEST_SUITE_P(Batches, RunChangeLogTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "InsideAnotherRun" : "OwnBatch";
                         });

}  // namespace
}  // namespace zel_test
