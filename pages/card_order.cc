/*
 * Builds the list of card names that fixes the order of a run's changes, sorts changes by it and
 * counts them per card. Each CardOrder overload ends in the one that takes a ChangeTally, so a
 * vector and a packed list of the same changes give the same order. CardOrderPlaces turns that
 * order into a destination index for each change, which OrderByCards then applies in place.
 * CountByCard walks the same order to join the tally with the report's sections.
 */
#include "pages/card_order.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string_view>
#include <utility>

#include "pages/change_list.h"

namespace zel_api {

void ChangeTally::Add(const Change& change) {
  ++total;
  // A run's changes come a card at a time: the last card is nearly always it.
  if (!cards.empty() && cards.back() == change.card) {
    ++counts.back();
    return;
  }
  // Reached when the card differs from the last one added, which may still be a return to an
  // earlier card: A, B, A ends as cards {A, B} with counts {2, 1}.
  const auto found = std::find(cards.begin(), cards.end(), change.card);
  if (found != cards.end()) {
    ++counts[static_cast<std::size_t>(found - cards.begin())];
    return;
  }
  // Both vectors grow together, since a card's index in cards is also the index of its count.
  cards.push_back(change.card);
  counts.push_back(1);
}

std::vector<std::string> CardOrder(const ChangeTally& tally,
                                   const std::vector<SectionCount>& sections) {
  std::vector<std::string> order = {"Project", "Standard basis"};
  // The first mention of a name fixes its place; later ones are dropped, so the order holds no
  // name twice, which CardOrderPlaces relies on.
  auto add = [&order](const std::string& card) {
    if (std::find(order.begin(), order.end(), card) == order.end()) order.push_back(card);
  };
  for (const SectionCount& section : sections) {
    add(section.section);
    // Added even if no section or change has this card; CountByCard leaves it out again in that
    // case.
    if (section.section == "M1 Card") add("GEQUIP Card");
  }
  for (const std::string& card : tally.cards) add(card);
  return order;
}

std::vector<std::string> CardOrder(const std::vector<Change>& changes,
                                   const std::vector<SectionCount>& sections) {
  ChangeTally tally;
  for (const Change& change : changes) tally.Add(change);
  return CardOrder(tally, sections);
}

std::vector<std::string> CardOrder(const ChangeList& changes,
                                   const std::vector<SectionCount>& sections) {
  ChangeTally tally;
  // Add reads nothing but the card, so the other texts stay packed.
  for (std::size_t i = 0; i < changes.size(); ++i)
    tally.Add(Change{std::string(changes.CardAt(i))});
  return CardOrder(tally, sections);
}

namespace {

// The report's sections of a relocation, in the order it writes them (the PD
// card's parts are counted under "PD Card").
constexpr const char* kRelocationReportCards[] = {
    "T Card",
    "M1 Card",
    "GCIVIL Card",
    "GSTEEL Card",
    "GELEC Card",
    "ESCN Card",
    "ER Card",
    "CD Card",
    "ENP Card",
    "END Card",
    "DRWG COUNT Card",
    "W1 Card",
    "W2 Card",
    "X4LOC Card",
    "Area Card",
    "PD Card",
    "PS Card",
    "Raw Material Specification",
    "Product Specification",
    "Utilities Specification",
    "Operating Cost Specification",
    "Investment Analysis Specification",
};

}  // namespace

std::vector<std::string> ReportLikeCardOrder(const std::vector<Change>& changes) {
  std::vector<SectionCount> sections;
  for (const char* card : kRelocationReportCards) sections.push_back(SectionCount{card});
  return CardOrder(changes, sections);
}

std::vector<std::size_t> CardOrderPlaces(
    std::size_t count, const std::function<std::string_view(std::size_t)>& card_at,
    const std::vector<std::string>& order) {
  // The transparent comparator lets find take a string_view without building a string for each
  // lookup.
  std::map<std::string, std::size_t, std::less<>> rank;
  for (std::size_t i = 0; i < order.size(); ++i) rank.emplace(order[i], i);
  // A card's changes come together: its rank is looked up once per run of
  // them, and each change's place is then counted out (a stable counting
  // sort by rank).
  std::vector<std::size_t> place(count);
  // One slot per rank, one for cards missing from order, which go last, and one because counts are
  // stored a slot higher.
  std::vector<std::size_t> start(rank.size() + 2, 0);
  std::string_view last;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view card = card_at(i);
    if (i > 0 && card == last) {
      place[i] = place[i - 1];
    } else {
      const auto found = rank.find(card);
      place[i] = found == rank.end() ? rank.size() : found->second;
    }
    last = card;
    ++start[place[i] + 1];
  }
  // Turns the counts into the first free index of each rank. With two cards and ranks 1, 0, 1,
  // start goes from {0, 1, 2, 0} to {0, 1, 3, 3}, and the places come out as 1, 0, 2.
  for (std::size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
  for (std::size_t& at : place) at = start[at]++;
  return place;
}

void OrderByCards(std::vector<Change>& changes, const std::vector<std::string>& order) {
  std::vector<std::size_t> place = CardOrderPlaces(
      changes.size(), [&changes](std::size_t i) { return std::string_view(changes[i].card); },
      order);
  // Swapped into their places in cycles: no copy of the list, few moves,
  // where a comparison sort moves each change many times.
  for (std::size_t i = 0; i < changes.size(); ++i) {
    // Each swap brings one change to its final index, so the loop ends only because place is a
    // permutation. For {1, 2, 0}, two swaps at i = 0 settle all three.
    while (place[i] != i) {
      const std::size_t to = place[i];
      std::swap(changes[i], changes[to]);
      std::swap(place[i], place[to]);
    }
  }
}

std::vector<CardCount> CountByCard(const ChangeTally& tally,
                                   const std::vector<SectionCount>& sections,
                                   const std::vector<std::string>& order) {
  std::vector<CardCount> counts;
  for (const std::string& card : order) {
    CardCount count{card};
    const auto found = std::find(tally.cards.begin(), tally.cards.end(), card);
    if (found != tally.cards.end())
      count.values_changed = tally.counts[static_cast<std::size_t>(found - tally.cards.begin())];
    for (const SectionCount& section : sections) {
      if (section.section != card) continue;
      count.in_report = true;
      count.report_rows = section.rows;
      count.report_rows_changed = section.changed;
    }
    // A section without rows is still listed, while a name with neither a section nor changes is
    // skipped.
    if (count.in_report || count.values_changed > 0) counts.push_back(count);
  }
  return counts;
}

}  // namespace zel_api
