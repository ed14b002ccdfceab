// Rule sets applied to an open record: every slot, in store order, stored as
// text with an "ST" report row; a missing rule set changes nothing.
#include "support/relocation_fixture.h"

namespace zel_test {
namespace {

// The design cards' project, and the two GERMANY values the design cards'
// expectations are worked out for: a currency rate of 0.8 and bored piles.
class RuleSetTest : public DesignCardTest {
 protected:
  void SetUp() override {
    // The base set-up goes first, so that the record below replaces whatever it put there. The
    // record then has exactly two fields, which later tests count on: a text with a line feed
    // inside, and a number with units.
    DesignCardTest::SetUp();
    project_["records"]["2216"] = json::parse(R"({
      "GpHighVoltage": "old\nvalue", "GpMediumVoltage": {"value": 4.16, "units": "KV"}})");
  }
};

TEST_F(RuleSetTest, AppliesEverySlotInStoreOrderAsTextAndReportsIt) {
  // The name passed to ApplyRuleSet is only the middle of the object's name: "TEST_" finds
  // "###___RelocSet_TEST_ToRules". The object has to be in place before Relocate is called.
  relocdb_["objects"]["###___RelocSet_TEST_ToRules"] = json::parse(R"({
    "GpHighVoltage": "11\nkV", "GpMediumVoltage": "3.3", "GpNewField": "ABC"})");
  Relocation& zel = Relocate("GERMANY");
  CzuProjectConfig card(1, 2216, StdPath().c_str(), nullptr, "", nullptr, 0, nullptr);

  // The result tells that the rule set was found, not how many slots it has: three slots still
  // give 1.
  EXPECT_EQ(ApplyRuleSet(zel.context, "TEST_", &card), 1);

  // A line feed inside a value becomes a blank, an old number is shown with its units, and a field
  // the record did not have shows a blank as its old value.
  EXPECT_EQ(Report(), Row(" ST ", "GpHighVoltage", "old value", "11 kV") +
                          Row(" ST ", "GpMediumVoltage", "4.16 KV", "3.3") +
                          Row(" ST ", "GpNewField", " ", "ABC"));
  // The rule's line feed is replaced in the stored value as well, not only in the row.
  EXPECT_EQ(*card.Find("GpHighVoltage"), zu::Value::Text("11 kV"));
  EXPECT_EQ(*card.Find("GpMediumVoltage"), zu::Value::Text("3.3"));
  EXPECT_EQ(*card.Find("GpNewField"), zu::Value::Text("ABC"));
  // The caller commits: nothing reached the store yet.
  EXPECT_EQ(RecordField(2216, "GpNewField").kind, zu::ValueKind::kNone);
}

TEST_F(RuleSetTest, OldValueBeginningWithALineFeedIsMissing) {
  project_["records"]["2216"]["GpControlVoltage"] = "\n120";
  relocdb_["objects"]["###___RelocSet_TEST_ToRules"] =
      json::parse(R"({"GpControlVoltage": "0.23"})");
  Relocation& zel = Relocate("GERMANY");
  CzuProjectConfig card(1, 2216, StdPath().c_str(), nullptr, "", nullptr, 0, nullptr);
  EXPECT_EQ(ApplyRuleSet(zel.context, "TEST_", &card), 1);
  // A line feed at the front drops the whole old value: "120" is not shown. Inside a value, as in
  // "old\nvalue", it only turns into a blank.
  EXPECT_EQ(Report(), Row(" ST ", "GpControlVoltage", " ", "0.23"));
}

TEST_F(RuleSetTest, MissingRuleSetIsSilentAndLeavesTheTarget) {
  Relocation& zel = Relocate("GERMANY");
  CzuProjectConfig card(1, 2216, StdPath().c_str(), nullptr, "", nullptr, 0, nullptr);

  EXPECT_EQ(ApplyRuleSet(zel.context, "NO_SUCH_", &card), 0);

  EXPECT_EQ(Report(), "");
  EXPECT_TRUE(host_.Messages().empty());
  // The field keeps its line feed, as only values written by a rule are changed.
  EXPECT_EQ(*card.Find("GpHighVoltage"), zu::Value::Text("old\nvalue"));
  EXPECT_EQ(card.fields().size(), 2u);
}

TEST_F(RuleSetTest, EmptyRuleSetExistsAndWritesNoRows) {
  // An empty object still counts as a rule set, so the result is 1 where a missing one gives 0.
  // Callers can tell the two apart only by this result, as neither writes a row.
  relocdb_["objects"]["###___RelocSet_EMPTY_ToRules"] = json::object();
  Relocation& zel = Relocate("GERMANY");
  CzuProjectConfig card(1, 2216, StdPath().c_str(), nullptr, "", nullptr, 0, nullptr);

  EXPECT_EQ(ApplyRuleSet(zel.context, "EMPTY_", &card), 1);
  EXPECT_EQ(Report(), "");
  EXPECT_EQ(card.fields().size(), 2u);
}

TEST_F(RuleSetTest, LongNamesAndValuesAreCutInTheRowButStoredWhole) {
  const std::string longName(45, 'N');
  const std::string longValue(30, 'v');
  relocdb_["objects"]["###___RelocSet_LONG_ToRules"] = json{{longName, longValue}};
  Relocation& zel = Relocate("GERMANY");
  CzuProjectConfig card(1, 2216, StdPath().c_str(), nullptr, "", nullptr, 0, nullptr);

  EXPECT_EQ(ApplyRuleSet(zel.context, "LONG_", &card), 1);
  // Only the row is cut, the name to 40 characters and the value to 21. Finding the field again
  // needs the full name of 45, and it holds all 30 characters.
  EXPECT_EQ(Report(), "\n ST |" + std::string(40, 'N') + " | " + std::string(21, ' ') + " | " +
                          std::string(21, 'v'));
  EXPECT_EQ(*card.Find(longName.c_str()), zu::Value::Text(longValue));
}

// A rule set is read once per relocation and applied alike to every record;
// the next relocation reads the database anew.
TEST_F(RuleSetTest, EveryRecordOfARunGetsTheRulesAndTheNextRunReadsThemAnew) {
  relocdb_["objects"]["###___RelocSet_TEST_ToRules"] = json::parse(R"({"GpHighVoltage": "11"})");
  {
    // The records are closed before the next run imports the stores again:
    // Windows without POSIX-semantics renames cannot replace an open store.
    Relocation& zel = Relocate("GERMANY");
    CzuProjectConfig card(1, 2216, StdPath().c_str(), nullptr, "", nullptr, 0, nullptr);
    CzuProjectConfig other(1, 2216, StdPath().c_str(), nullptr, "", nullptr, 0, nullptr);
    EXPECT_EQ(ApplyRuleSet(zel.context, "TEST_", &card), 1);
    EXPECT_EQ(ApplyRuleSet(zel.context, "TEST_", &other), 1);
    EXPECT_EQ(Report(), Row(" ST ", "GpHighVoltage", "old value", "11") +
                            Row(" ST ", "GpHighVoltage", "old value", "11"));
    EXPECT_EQ(*other.Find("GpHighVoltage"), zu::Value::Text("11"));
  }

  relocdb_["objects"]["###___RelocSet_TEST_ToRules"] = json::parse(R"({"GpHighVoltage": "22"})");
  Relocation& next = Relocate("GERMANY");
  CzuProjectConfig again(1, 2216, StdPath().c_str(), nullptr, "", nullptr, 0, nullptr);
  EXPECT_EQ(ApplyRuleSet(next.context, "TEST_", &again), 1);
  EXPECT_EQ(*again.Find("GpHighVoltage"), zu::Value::Text("22"));
}

}  // namespace
}  // namespace zel_test
