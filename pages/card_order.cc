#include "pages/card_order.h"

#include <algorithm>
#include <map>

namespace zel_api {

void ChangeTally::Add(const Change& change) {
  ++total;
  // A run's changes come a card at a time: the last card is nearly always it.
  if (!cards.empty() && cards.back() == change.card) {
    ++counts.back();
    return;
  }
  const auto found = std::find(cards.begin(), cards.end(), change.card);
  if (found != cards.end()) {
    ++counts[static_cast<std::size_t>(found - cards.begin())];
    return;
  }
  cards.push_back(change.card);
  counts.push_back(1);
}

std::vector<std::string> CardOrder(const ChangeTally& tally,
                                   const std::vector<SectionCount>& sections) {
  std::vector<std::string> order = {"Project", "Standard basis"};
  auto add = [&order](const std::string& card) {
    if (std::find(order.begin(), order.end(), card) == order.end()) order.push_back(card);
  };
  for (const SectionCount& section : sections) {
    add(section.section);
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

void OrderByCards(std::vector<Change>& changes, const std::vector<std::string>& order) {
  std::map<std::string, std::size_t> rank;
  for (std::size_t i = 0; i < order.size(); ++i) rank.emplace(order[i], i);
  auto rank_of = [&rank](const Change& change) {
    const auto found = rank.find(change.card);
    return found == rank.end() ? rank.size() : found->second;
  };
  std::stable_sort(changes.begin(), changes.end(),
                   [&](const Change& a, const Change& b) { return rank_of(a) < rank_of(b); });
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
    if (count.in_report || count.values_changed > 0) counts.push_back(count);
  }
  return counts;
}

}  // namespace zel_api
