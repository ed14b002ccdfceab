// The fixed row arrays of the card relocators: a relocation-database list of
// any length fills at most the rows there are, each cut to 49 characters.
#include "cards/card_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/value.h"
#include "relocdb/country_data_values.h"

namespace {

// Goes through the list's text form, so Read is tested on a slot made from text, as a list value
// is stored.
CzuSlot ListSlot(const std::vector<std::string>& items) {
  return CzuSlot::FromText(zu::ListToText(items).c_str());
}

TEST(SlotRowsTest, AListLongerThanTheRowsFillsOnlyTheRowsAndCutsLongElements) {
  SlotRows rows(3);
  const std::string long_element(80, 'x');
  // Read answers 1 for a list even when it has more elements than there are rows: five elements,
  // three rows.
  ASSERT_EQ(rows.Read(ListSlot({"first", long_element, "third", "fourth", "fifth"})), 1);

  EXPECT_STREQ(rows[0], "first");
  EXPECT_EQ(std::string(rows[1]), std::string(49, 'x'));
  EXPECT_STREQ(rows[2], "third");
  EXPECT_EQ(rows.size(), 3);
}

TEST(SlotRowsTest, RowsPastTheListAndRowsOfANonListStayBlank) {
  SlotRows shorter(4);
  ASSERT_EQ(shorter.Read(ListSlot({"only"})), 1);
  EXPECT_STREQ(shorter[0], "only");
  // With four rows and one element, rows 1 to 3 must be blank.
  for (int i = 1; i < shorter.size(); ++i) EXPECT_TRUE(IsBlankRow(shorter[i])) << i;

  SlotRows not_a_list(2);
  // Text that is no list and a slot without a value both answer 0 and fill nothing.
  EXPECT_EQ(not_a_list.Read(CzuSlot::FromText("12.5 USD")), 0);
  EXPECT_EQ(not_a_list.Read(CzuSlot()), 0);
  EXPECT_TRUE(IsBlankRow(not_a_list[0]));
  EXPECT_TRUE(IsBlankRow(not_a_list[1]));
}

TEST(CountryDataSlotTest, BuildsTheNamedValueAndIsEmptyForAMissingName) {
  // Names and values are parallel lists: a name's position picks its value, so both need the same
  // order.
  const CStrList names(std::vector<std::string>{"A_List", "A_Number"});
  const CStrList values(std::vector<std::string>{zu::ListToText({"10", "15"}), "3.5 USD"});

  SlotRows rows(5);
  ASSERT_EQ(rows.Read(CountryDataSlot(names, values, "A_List")), 1);
  EXPECT_STREQ(rows[0], "10");
  EXPECT_STREQ(rows[1], "15");
  EXPECT_TRUE(IsBlankRow(rows[2]));

  // An amount followed by its unit still counts as a number.
  EXPECT_TRUE(CountryDataSlot(names, values, "A_Number").IsNumber());
  EXPECT_FALSE(CountryDataSlot(names, values, "Missing").IsValid());
}

}  // namespace
