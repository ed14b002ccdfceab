// The object store: commit versus release, item sets, order, values and their
// text forms, against real store files in a temporary folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "host/czu_config.h"
#include "host/czu_object.h"
#include "host/czu_odb.h"
#include "host/czu_project.h"
#include "host/czu_slot.h"
#include "host/interchange.h"
#include "host/lookups.h"
#include "host/system_constants.h"
#include "host/value.h"
#include "support/test_support.h"

namespace {

// Each test starts from its own temporary folder, holding a project freshly imported from the JSON
// below, so edits made in one test cannot reach another. Record and Set open new handles on that
// store by path. Reading back through a new handle shows what reached the store rather than what
// an earlier handle still holds.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Several tests depend on exact details here: Rate has no units while Depth is in M, both
    // workforce items hold a field, and the keys Z, A, M are out of alphabetical order so that
    // sorting them would be noticed.
    auto result = zu::ImportProject(dir_.path(), R"({
      "project": "Demo Plant", "scenario": "Base",
      "records": { "2230": { "Currency Symbol": "USD", "Rate": 1.5,
                             "Depth": {"value": 1.5, "units": "M"} } },
      "itemsets": { "2307": [ { "name": "Item 1", "fields": { "CwWorkforceNumber": "1" } },
                              { "name": "Item 2", "fields": { "CwWorkforceNumber": "2" } } ] },
      "areas": [ { "name": "Area 1", "fields": { "ArSoilType": "SOFT CLAY" } } ],
      "objects": { "Standard Basis Input File": { "Z": "1", "A": "2", "M": "3" } }
    })",
                                    "fixture.json");
    ASSERT_TRUE(result.ok) << result.error;
    // Tests that open a store by the bare name STD, without a folder, rely on the current project
    // being set.
    ASSERT_TRUE(zu::SetCurrentProject(dir_.path()));
    std_path_ = dir_ / "STD";
  }

  // Flag 0 opens an existing record and flag 1 also allows a new one. The handle is built directly
  // in the caller's variable, so it is released at the end of the caller's scope; the tests use
  // inner braces to choose that moment.
  CzuProjectConfig Record(int type, int flag = 0) {
    return CzuProjectConfig(1, type, std_path_.c_str(), nullptr, "Demo Plant", nullptr, flag,
                            nullptr);
  }
  std::unique_ptr<CzuProjectConfigItemSet> Set(int type, int flag) {
    return std::make_unique<CzuProjectConfigItemSet>(1, type, std_path_.c_str(), nullptr, nullptr,
                                                     "Demo Plant", nullptr, flag, nullptr);
  }

  zel_test::TempDir dir_;
  std::string std_path_;
};

TEST_F(StoreTest, CommittedValuesAreSeenByLaterOpensAndReleasedOnesAreDropped) {
  {
    // Changes one field that the fixture has and adds one that it lacks, so the next block can
    // check that neither survives a release without Commit.
    auto card = Record(kTCardRecord);
    ASSERT_TRUE(card.IsValid());
    card.SetValue("Currency Symbol", "EUR", 0);
    card.SetValue("Country Base", "EU", 0);
  }  // released without commit
  char text[kTextSize] = "unchanged";
  {
    auto card = Record(kTCardRecord);
    EXPECT_TRUE(card.GetValue("Currency Symbol", text));
    EXPECT_STREQ(text, "USD");
    EXPECT_FALSE(card.GetValue("Country Base", text));
    card.SetValue("Currency Symbol", "EUR", 0);
    // The deletion is pending like the new value above it; the one Commit below makes both visible
    // to later handles.
    card.DeleteAttribute("Rate");
    EXPECT_EQ(card.Commit(), 1);
  }
  auto card = Record(kTCardRecord);
  EXPECT_TRUE(card.GetValue("Currency Symbol", text));
  EXPECT_STREQ(text, "EUR");
  double rate = 7;
  EXPECT_FALSE(card.GetValue("Rate", rate));
  EXPECT_EQ(rate, 7);  // a missing value leaves the number as it was
}

TEST_F(StoreTest, RecordFlagZeroFindsExistingOnlyAndFlagOneCreatesOnCommit) {
  // The fixture has no record of type 2216, so opening it with flag 0 gives an invalid handle.
  EXPECT_FALSE(Record(2216).IsValid());
  {
    auto card = Record(2216, 1);
    // With flag 1 the handle is valid before anything is stored, so IsValid alone does not tell
    // whether the record already exists in the store.
    ASSERT_TRUE(card.IsValid());
    card.SetValue("GpPowerSupplyFrequency", "60", 0);
  }
  EXPECT_FALSE(Record(2216).IsValid()) << "not committed, so not created";
  {
    auto card = Record(2216, 1);
    card.SetValue("GpPowerSupplyFrequency", "60", 0);
    card.Commit();
  }
  EXPECT_TRUE(Record(2216).IsValid());
}

TEST_F(StoreTest, ItemSetFlagsStructureAndEntryOrder) {
  EXPECT_FALSE(Set(2315, 0)->IsValid());
  auto created = Set(2315, 1);
  ASSERT_TRUE(created->IsValid());
  // A set opened with flag 1 is usable yet does not exist until it gets an entry, which is why
  // IsValid and Exists are checked separately.
  EXPECT_FALSE(created->Exists());
  // The names are added out of alphabetical order so that the listing below can tell insertion
  // order from sorted order.
  for (const char* name : {"Item 3", "Item 1", "Item 2"}) EXPECT_EQ(created->AddEntry(name), 1);
  EXPECT_TRUE(created->Exists());
  // InstantiateEntry returns a raw pointer that the caller owns, or null for an unknown name as
  // with Item 9 below.
  std::unique_ptr<CzuProjectConfigItem> item(created->InstantiateEntry("Item 1"));
  ASSERT_TRUE(item);
  item->SetValue("ErRentalActionCode", "DELETE", 0);
  item->Commit();
  EXPECT_EQ(created->InstantiateEntry("Item 9"), nullptr);

  CStrList names;
  Set(2315, 0)->GetEntries(names);
  EXPECT_EQ(names.items(), (std::vector<std::string>{"Item 3", "Item 1", "Item 2"}));

  auto existing = Set(2315, 0);
  // Emptying a set and removing it are different operations: after DeleteAllEntries the set still
  // exists with zero entries, while Delete followed by Commit makes a later open with flag 0 fail.
  EXPECT_EQ(existing->DeleteAllEntries(), 1);
  EXPECT_TRUE(existing->Exists()) << "deleting the entries keeps the set";
  CStrList none;
  existing->GetEntries(none);
  EXPECT_EQ(none.GetLength(), 0);
  EXPECT_EQ(existing->Delete(), 1);
  existing->Commit();
  EXPECT_FALSE(Set(2315, 0)->IsValid());
}

TEST_F(StoreTest, ReaddedEntryStartsEmpty) {
  auto set = Set(2307, 0);
  set->DeleteAllEntries();
  // The fixture's Item 1 held CwWorkforceNumber 1. An entry added again under the same name must
  // not bring back the fields of the deleted one.
  set->AddEntry("Item 1");
  std::unique_ptr<CzuProjectConfigItem> item(set->InstantiateEntry("Item 1"));
  char text[kTextSize] = "";
  EXPECT_FALSE(item->GetValue("CwWorkforceNumber", text));
}

TEST_F(StoreTest, ItemOpenedByNameWithFlagOneCreatesItsSetOnCommit) {
  {
    // Neither set 2233 nor this entry is in the fixture. Committing the item alone has to create
    // both, as the listing below confirms.
    CzuProjectConfigItem item(1, 2233, std_path_.c_str(), nullptr, "Special Units", "Demo Plant",
                              "Base", 1, nullptr);
    ASSERT_TRUE(item.IsValid());
    item.SetValue("UmWireSizeInputUnits", "A", 0);
    item.Commit();
  }
  CStrList names;
  ASSERT_TRUE(Set(2233, 0)->GetEntries(names));
  EXPECT_EQ(names.items(), (std::vector<std::string>{"Special Units"}));
}

TEST_F(StoreTest, LoadAllSlotsKeepsStoreOrderAndObjectDatabaseSeesStdObjects) {
  CzuODB std_db(1, "STD", 0);
  ASSERT_TRUE(std_db.IsValid());
  CStrList names, values;
  ASSERT_TRUE(std_db.LoadAllSlots("Standard Basis Input File", names, values));
  EXPECT_EQ(names.items(), (std::vector<std::string>{"Z", "A", "M"}));
  EXPECT_EQ(values.items(), (std::vector<std::string>{"1", "2", "3"}));
  // No Commit follows this write, yet the object opened next through another class reads the new
  // value.
  EXPECT_EQ(std_db.SetValue("Standard Basis Input File", "Pressure Vessel Design Code", "BS 5500"),
            1);
  CzuGenericObject object(0, "STD", "Standard Basis Input File");
  char text[kTextSize] = "";
  EXPECT_TRUE(object.GetValue("Pressure Vessel Design Code", text));
  EXPECT_STREQ(text, "BS 5500");
}

TEST_F(StoreTest, AreasAndStreamRecords) {
  CzuProject project = CzuProject::FromDirectory(dir_.path());
  CStrList areas;
  ASSERT_TRUE(project.GetAreas(areas, 1));
  EXPECT_EQ(areas.items(), (std::vector<std::string>{"Area 1"}));
  // An area is opened by its name together with type code 155 and the project handle, not through
  // a record of the STD path.
  CzuProjectObject area("Area 1", 155, project, 0);
  char soil[kTextSize] = "";
  EXPECT_TRUE(area.GetValue("ArSoilType", soil));
  EXPECT_STREQ(soil, "SOFT CLAY");
}

// A stream configuration keeps the streams released before its Commit, and
// writes each whole on the Commit: every kind of value as it was, the changed
// ones changed; streams released without a Commit are not written.
TEST(StreamRecords, ReleasedStreamsAreWrittenWholeOnCommitOnly) {
  zel_test::TempDir dir;
  // The raw literal passes its backslashes on to the JSON parser, which decodes them. The two
  // streams cover quoted and accented text, numbers with and without units, a list with an empty
  // item, an empty list and an empty text, any of which could be lost when a stream is rewritten
  // whole.
  auto imported = zu::ImportProject(dir.path(), R"({
    "project": "Streams", "scenario": "Base",
    "itemsets": { "1805": [
      { "name": "S1", "fields": { "Desc": "Crude \"A\" \u00e9", "Cost": {"value": 2.5, "units": "USD/KG"},
                                 "Tags": ["a b", "q\"uote", "back\\slash", ""], "Empty": "" } },
      { "name": "S2", "fields": { "Cost": 1e-300, "Tags": [] } } ] }
  })",
                                    "streams.json");
  ASSERT_TRUE(imported.ok) << imported.error;
  ASSERT_TRUE(zu::SetCurrentProject(dir.path()));
  const std::string before = [&] {
    std::string text;
    EXPECT_TRUE(zu::ExportProject(dir.path(), text).ok);
    return text;
  }();
  CzuProject project = CzuProject::FromDirectory(dir.path());
  // The lambda returns nothing because a failing ASSERT leaves it with a plain return; such a
  // failure ends the lambda, not the test.
  auto change_costs = [&](bool commit) {
    CzuProjectStreamsConfig streams(project, 1805);
    ASSERT_TRUE(streams.IsValid());
    CStrList names;
    ASSERT_EQ(streams.GetEntries(names), 2);
    for (const std::string& name : names.items()) {
      // Each stream handle is destroyed at the end of its loop pass, before streams.Commit runs,
      // so the configuration itself must hold on to the change.
      std::unique_ptr<CzuProjectConfig> stream(streams.InstantiateEntry(name.c_str()));
      ASSERT_NE(stream, nullptr);
      double cost = 0;
      char units[kTextSize] = "";
      ASSERT_TRUE(stream->GetValue("Cost", cost, units));
      // The units just read are passed back, so S1 stays in USD/KG while its cost goes from 2.5 to
      // 7.5.
      stream->SetValue("Cost", cost * 3, units, 0);
    }
    if (commit) streams.Commit();
  };
  // This pass must leave the store untouched: had it been written, the second pass would turn 2.5
  // into 22.5 instead of 7.5.
  change_costs(/*commit=*/false);
  std::string after;
  ASSERT_TRUE(zu::ExportProject(dir.path(), after).ok);
  EXPECT_EQ(after, before);

  change_costs(/*commit=*/true);
  ASSERT_TRUE(zu::ExportProject(dir.path(), after).ok);
  // The expected export is the earlier text with just the two costs replaced, so any other
  // difference, even in order or formatting, fails the comparison.
  std::string expected = before;
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"2.5", "7.5"}, {"1e-300", "3e-300"}}) {
    const std::size_t at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  }
  EXPECT_EQ(after, expected);
}

TEST_F(StoreTest, UnitsConversionOnStoreKeepsTheFieldsUnits) {
  {
    auto card = Record(kTCardRecord);
    // The field holds 1.5 M, so 1000 MM is stored as 1.0 with units M; the given units do not
    // replace those of the field.
    card.SetValueWithConversion("Depth", 1000, "MM");  // converted into the field's M
    card.SetValueWithConversion("New", 3, "FT");       // no present units: stored as given
    card.Commit();
  }
  auto card = Record(kTCardRecord);
  double number = 0;
  char units[32] = "";
  ASSERT_TRUE(card.GetValue("Depth", number, units));
  EXPECT_DOUBLE_EQ(number, 1.0);
  EXPECT_STREQ(units, "M");
  ASSERT_TRUE(card.GetValue("New", number, units));
  EXPECT_EQ(number, 3);
  EXPECT_STREQ(units, "FT");
}

TEST(StoreFiles, AStoreThatDoesNotExistIsNotValidAndNotCreated) {
  zel_test::TempDir dir;
  const std::string path = dir / "ZEL";
  CzuODB db(0, path.c_str(), 0);
  EXPECT_FALSE(db.IsValid());
  CzuGenericObject object(0, path.c_str(), "###___Location Symbols");
  EXPECT_FALSE(object.IsValid());
  // Opening an SQLite file can create it, so this checks that the failed opens above left nothing
  // on disk.
  EXPECT_FALSE(std::filesystem::exists(path));
  // A file that exists but is no store must be refused as well.
  zel_test::WriteFile(path, "this is not a store");
  EXPECT_FALSE(CzuODB(0, path.c_str(), 0).IsValid());
}

TEST(ValueTextForms, ListTextFormBuildsBackIntoTheSameList) {
  // The cases include the pairs that are easily confused, such as no items against one empty item,
  // and the characters that the text form uses itself: quotes, backslashes and parentheses. The
  // bytes e9 and ff are not valid UTF-8 here and must come back unchanged.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {""},
      {"10", "20"},
      {"a b", " leading", "trailing "},
      {"quote \" inside", "back\\slash", "(paren)", "\"", "\\"},
      {"8-bit \xe9\xff", "line\nfeed"},
  };
  for (const auto& items : cases) {
    const std::string text = zu::ListToText(items);
    auto back = zu::ListFromText(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(*back, items) << text;
    CzuSlot slot = CzuSlot::FromText(text.c_str());
    EXPECT_TRUE(slot.IsList()) << text;
  }
  // Rejected forms are empty text, a missing closing parenthesis or quote, an unquoted item, text
  // after the end, the wrong bracket and a backslash with nothing after it.
  for (const char* bad : {"", "(", "(\"a\"", "(\"a)", "(a)", "(\"a\") x", "[\"a\"]", "(\"a\\"}) {
    EXPECT_FALSE(zu::ListFromText(bad)) << bad;
  }
}

TEST(ValueTextForms, NumbersWithUnitsRoundTrip) {
  // The comparison below is exact, so the text needs enough digits: 0.1 + 0.2 is
  // 0.30000000000000004 as a double, and shortening it to 0.3 would give back a different number.
  const zu::Value cases[] = {zu::Value::Number(12.5, "KV"), zu::Value::Number(0.415),
                             zu::Value::Number(-3, "EUR/M3"), zu::Value::Number(1e20),
                             zu::Value::Number(0.1 + 0.2)};
  for (const zu::Value& value : cases) {
    const std::string text = zu::ValueToText(value);
    auto back = zu::NumberFromText(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(*back, value) << text;
  }
  EXPECT_EQ(zu::ValueToText(zu::Value::Number(12.5, "KV")), "12.5 KV");
  // A number must come first, and units need a space before them. The C function strtod would
  // accept 0x10 and nan, so these two guard against relying on it alone.
  for (const char* bad : {"", "KV", "12abc", "0x10", "1 2 3", "nan"}) {
    EXPECT_FALSE(zu::NumberFromText(bad)) << bad;
  }
}

TEST(Slots, ListValuesFillFiftyCharacterRowsAndLeaveTheRestUnchanged) {
  CzuSlot slot;
  slot.SetValue(CStrList({"101", std::string(60, 'x'), "205"}));
  char rows[4][kSlotRowWidth];
  // The single space marks a row as untouched, so the checks below can tell a skipped row from one
  // written as empty.
  for (auto& row : rows) std::strcpy(row, " ");
  // The limit of 2 stops before 205, and the result 1 means success rather than the number of rows
  // written. The 60 characters of the second item are cut to 49, leaving room for the terminator.
  ASSERT_EQ(slot.GetListValuesIntoArray(rows, 2), 1);
  EXPECT_STREQ(rows[0], "101");
  EXPECT_EQ(std::string(rows[1]), std::string(49, 'x'));
  EXPECT_STREQ(rows[2], " ") << "past the limit nothing is written";
  EXPECT_STREQ(rows[3], " ");

  CzuSlot text;
  text.SetValue("not a list");
  // A slot holding plain text returns 0 and writes no row, even though the limit now covers all
  // four.
  EXPECT_EQ(text.GetListValuesIntoArray(rows, 4), 0);
  EXPECT_STREQ(rows[2], " ");
}

TEST(Lookups, MissingSlotGivesEmptyTextAndLeavesNumbersUnchanged) {
  // Names and values are parallel lists: the value of a slot stands at the same index as its name.
  CStrList names({"TCard_Currency Name", "TCard_Job Number-Version", "Depth"});
  CStrList values({"Euro", "12.7", "1.5 M"});
  int position = 0;
  EXPECT_STREQ(list2_get_slot_value(names, values, "TCard_Currency Name", position), "Euro");
  EXPECT_STREQ(list2_get_slot_value(names, values, "missing", position), "");
  double number = 4;
  char units[256] = "x";
  EXPECT_EQ(list2_get_slot_value_n(names, values, "missing", number, units), 0);
  EXPECT_EQ(number, 4);
  // A slot that is present but not numeric also returns 0, so this result does not tell a missing
  // slot from one holding text such as Euro.
  EXPECT_EQ(list2_get_slot_value_n(names, values, "TCard_Currency Name", number, units), 0);
  // The stored text 1.5 M is split into the number 1.5 and the units M.
  EXPECT_EQ(list2_get_slot_value_n(names, values, "Depth", number, units), 1);
  EXPECT_EQ(number, 1.5);
  EXPECT_STREQ(units, "M");
}

}  // namespace
