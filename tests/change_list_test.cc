// The packed list of a run's changes gives back every change as it was
// added, in the order OrderByCards gives a vector of them.
#include "pages/change_list.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "pages/card_order.h"

namespace zel_api {
namespace {

auto Fields(const Change& c) {
  return std::tie(c.card, c.set, c.entry, c.field, c.before, c.after, c.units_before, c.units_after,
                  c.entry_change);
}

std::vector<Change> Samples() {
  const std::string long_text(300, 'x');      // a length of two bytes
  const std::string huge_text(3 << 20, 'y');  // larger than a block
  const std::string zeros("a\0b\0", 4);       // bytes a C string would cut
  return {
      {"T Card", "2230", "", "Project Location", "Houston, TX", "Gro\xdf", "", ""},
      {"W1 Card", "2307", "Item 1", "N", "1", "", "", "", EntryChange::kRemoved},
      {"", "", "", "", "", "", "", "", EntryChange::kAdded},
      {"PD Card", "2319", long_text, "Voltage", "4160", long_text, "V", "KV"},
      {"W1 Card", "2307", "Item 2", "N", huge_text, "2", zeros, zeros, EntryChange::kAdded},
      {"T Card", "2230", "", "Currency Symbol", "USD", "EUR", "", ""},
      {"PD Card", "2319", "Unit 3", "Voltage", "", "3.3", "", "KV"},
  };
}

TEST(ChangeListTest, GivesBackEachChangeAsAddedByIndexAndInTurn) {
  const std::vector<Change> changes = Samples();
  const ChangeList list(changes);
  ASSERT_EQ(list.size(), changes.size());
  for (std::size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Fields(list[i]), Fields(changes[i]));
    EXPECT_EQ(list.CardAt(i), changes[i].card);
  }
  // In turn, one Change reused: a long text before must not linger.
  std::size_t i = 0;
  for (const Change& change : list) EXPECT_EQ(Fields(change), Fields(changes[i++])) << i;
  EXPECT_EQ(i, changes.size());
  EXPECT_TRUE(ChangeList().empty());
  for (const Change& change : ChangeList()) ADD_FAILURE() << "an empty list gave " << change.card;
}

TEST(ChangeListTest, OrdersByCardsAsAVectorIs) {
  std::vector<Change> changes = Samples();
  ChangeList list(changes);
  const std::vector<std::string> order = {"PD Card", "Project", "T Card"};
  OrderByCards(changes, order);
  list.OrderByCards(order);
  const std::vector<Change> ordered = list.ToVector();
  ASSERT_EQ(ordered.size(), changes.size());
  for (std::size_t i = 0; i < changes.size(); ++i)
    EXPECT_EQ(Fields(ordered[i]), Fields(changes[i])) << i;
  EXPECT_EQ(ordered.front().entry.size(), 300u);  // PD first, in its own order
  EXPECT_EQ(ordered.back().entry, "Item 2");      // unlisted cards last, in theirs
}

}  // namespace
}  // namespace zel_api
