/*
 * Settles the order in which cards are listed, sorts changes by it and counts per card. The list
 * from CardOrder drives the other two: a card's position is its sort rank, and a card absent from
 * the list gets no count.
 */
#include "api/card_order.h"

#include <algorithm>
#include <map>

namespace zel_api {

std::vector<std::string> CardOrder(const std::vector<Change>& changes,
                                   const std::vector<SectionCount>& sections) {
  std::vector<std::string> order = {"Project", "Standard basis"};
  // A card keeps its first place; adding it again does nothing.
  auto add = [&order](const std::string& card) {
    if (std::find(order.begin(), order.end(), card) == order.end()) order.push_back(card);
  };
  for (const SectionCount& section : sections) {
    add(section.section);
    // Follows M1 Card directly, unless an earlier section already listed it.
    if (section.section == "M1 Card") add("GEQUIP Card");
  }
  // Changed cards without a report section come last, by first change.
  for (const Change& change : changes) add(change.card);
  return order;
}

void OrderByCards(std::vector<Change>& changes, const std::vector<std::string>& order) {
  std::map<std::string, std::size_t> rank;
  for (std::size_t i = 0; i < order.size(); ++i) rank.emplace(order[i], i);
  auto rank_of = [&rank](const Change& change) {
    const auto found = rank.find(change.card);
    // Unlisted cards sort last: three distinct cards rank 0 to 2, an unlisted one 3. The stable
    // sort keeps the order within a card.
    return found == rank.end() ? rank.size() : found->second;
  };
  std::stable_sort(changes.begin(), changes.end(),
                   [&](const Change& a, const Change& b) { return rank_of(a) < rank_of(b); });
}

std::vector<CardCount> CountByCard(const std::vector<Change>& changes,
                                   const std::vector<SectionCount>& sections,
                                   const std::vector<std::string>& order) {
  std::map<std::string, int> changed;
  for (const Change& change : changes) ++changed[change.card];
  std::vector<CardCount> counts;
  for (const std::string& card : order) {
    CardCount count{card};
    const auto values = changed.find(card);
    if (values != changed.end()) count.values_changed = values->second;
    for (const SectionCount& section : sections) {
      if (section.section != card) continue;
      count.in_report = true;
      count.report_rows = section.rows;
      count.report_rows_changed = section.changed;
    }
    // Drops cards with neither section nor changes, such as an untouched Standard basis; a section
    // with no changed rows stays.
    if (count.in_report || count.values_changed > 0) counts.push_back(count);
  }
  return counts;
}

}  // namespace zel_api
