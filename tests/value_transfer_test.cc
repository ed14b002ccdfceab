// The value helpers: storing a text as a converted number or as text, and
// scaling the numbers of a list slot.
#include "relocdb/value_transfer.h"

#include <gtest/gtest.h>

#include "host/czu_config.h"
#include "host/interchange.h"
#include "host/services.h"
#include "support/test_support.h"

namespace {

// Every test gets its own project with one record: GpVolts is a number in V, and GpText is a plain
// text without units.
class SetValueFromTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto imported = zu::ImportProject(tmp_ / "project", R"({"project": "P", "records": {
      "2216": {"GpVolts": {"value": 1, "units": "V"}, "GpText": "old"}}})",
                                      "p.json");
    ASSERT_TRUE(imported.ok) << imported.error;
  }
  zel_test::TempDir tmp_;
  zel_test::RecordingHost host_;
};

// One blank and an empty text are not the same here. A single blank as text or as units stores the
// text as it stands, while an empty text is read as a number. Reading stops where the number ends,
// so "3.3 and more" in kV becomes 3300 V, and "abc" becomes 0.
TEST_F(SetValueFromTextTest, StoresNumberWithConversionOrTextByTheBlankRule) {
  struct Case {
    const char* field;
    const char* text;
    const char* units;
    int result;
    zu::Value stored;
  } cases[] = {
      // A number in kV goes into the field's own units (V).
      {"GpVolts", "12.5", "KV", 1, zu::Value::Number(12500, "V")},
      {"GpVolts", "12.5", " ", 1, zu::Value::Text("12.5")},
      {"GpVolts", " ", "KV", 1, zu::Value::Text(" ")},
      // An empty text is the number 0, still converted.
      {"GpVolts", "", "KV", 1, zu::Value::Number(0, "V")},
      {"GpVolts", "3.3 and more", "kv", 1, zu::Value::Number(3300, "V")},
      // A field without units takes the number with the given units.
      {"GpText", "abc", "KV", 1, zu::Value::Number(0, "KV")},
      {"GpNew", "0.415", "KV", 1, zu::Value::Number(0.415, "KV")},
  };
  for (const Case& c : cases) {
    // The card is opened anew for each case and not carried through the table, because two cases
    // put a text into GpVolts and later ones expect a number in V there.
    CzuProjectConfig card(1, 2216, (tmp_ / "project/STD").c_str(), nullptr, "", nullptr, 0,
                          nullptr);
    SCOPED_TRACE(std::string(c.field) + " <- '" + c.text + "' '" + c.units + "'");
    EXPECT_EQ(ZEL_SetValueFromText(&card, c.field, c.text, c.units), c.result);
    const zu::Value* stored = card.Find(c.field);
    ASSERT_NE(stored, nullptr);
    // The members are compared one by one because the number needs a tolerance: scaling 3.3 by
    // 1000 need not give exactly 3300.
    EXPECT_EQ(stored->kind, c.stored.kind);
    EXPECT_EQ(stored->text, c.stored.text);
    EXPECT_NEAR(stored->number, c.stored.number, 1e-9);
    EXPECT_EQ(stored->units, c.stored.units);
  }
}

// Entries that are numbers are scaled and rewritten with three decimals, while "abc" and the empty
// entry stay as they are. Blanks around a number and exponents are accepted: "1e2" times 0.5 gives
// "50.000". A plain number becomes a list of one entry and loses its units. The double nearest to
// 1.2345 lies just below it, hence "1.234" and not "1.235".
TEST(ScaleSlotValuesTest, ScalesNumericListEntriesAndTurnsANumberIntoAList) {
  zel_test::RecordingHost host;
  struct Case {
    zu::Value before;
    double factor;
    int result;
    zu::Value after;
  } cases[] = {
      {zu::Value::List({"10", "abc", "2.5"}), 2, 1, zu::Value::List({"20.000", "abc", "5.000"})},
      {zu::Value::List({" 7 ", "", "1e2"}), 0.5, 1, zu::Value::List({"3.500", "", "50.000"})},
      {zu::Value::List({}), 3, 1, zu::Value::List({})},
      {zu::Value::Number(4), 0.5, 1, zu::Value::List({"2.000"})},
      {zu::Value::Number(1.2345, "KG"), 1, 1, zu::Value::List({"1.234"})},
      // Neither list nor number: unchanged.
      {zu::Value::Text("12"), 2, 0, zu::Value::Text("12")},
  };
  for (const Case& c : cases) {
    CzuSlot slot;
    slot.set_value(c.before);
    SCOPED_TRACE(zu::ValueToText(c.before));
    EXPECT_EQ(ZEL_ScaleSlotValues(slot, c.factor), c.result);
    EXPECT_EQ(slot.value(), c.after);
  }
  // The text case returns 0 without a message, so a result of 0 alone does not mean that one was
  // shown.
  EXPECT_TRUE(host.Messages().empty());
}

TEST(ScaleSlotValuesTest, InvalidSlotIsRefusedWithTheMessage) {
  zel_test::RecordingHost host;
  // No value is set, which leaves the slot invalid. The call must report this once and must not
  // make the slot valid by storing something in it.
  CzuSlot slot;
  EXPECT_EQ(ZEL_ScaleSlotValues(slot, 2), 0);
  EXPECT_FALSE(slot.IsValid());
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"Invalid Slot."});
}

}  // namespace
