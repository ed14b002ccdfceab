// The cards of a run in the report's order, and the values changed per card.
//
// One order serves the changes file, the review page and the summary:
// "Project" and "Standard basis" first, then the report's sections in its
// order (the GEQUIP rows follow M1, as in the report), then every other card
// that has changes, in their first order. "Values changed" is the number of
// the run's changes (the changes file's records) of a card; the report's rows
// are a count of their own, named as such where shown.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/changes.h"
#include "pages/report_summary.h"

namespace zel_api {

class ChangeList;

std::vector<std::string> CardOrder(const std::vector<Change>& changes,
                                   const std::vector<SectionCount>& sections);
std::vector<std::string> CardOrder(const ChangeList& changes,
                                   const std::vector<SectionCount>& sections);

// The values changed of each card, and the cards in their first order: what
// the summary needs of a run's changes when they are not listed.
struct ChangeTally {
  std::vector<std::string> cards;
  std::vector<int> counts;  // one per card
  std::size_t total = 0;
  void Add(const Change& change);
};
std::vector<std::string> CardOrder(const ChangeTally& tally,
                                   const std::vector<SectionCount>& sections);

// The cards in the order of a relocation's report, for differences that no
// run's report orders (two projects compared): the same order a relocation's
// changes file has.
std::vector<std::string> ReportLikeCardOrder(const std::vector<Change>& changes);

// Puts changes in card order, keeping the order of each card's changes.
void OrderByCards(std::vector<Change>& changes, const std::vector<std::string>& order);
// Where each of count changes (card_at(i): the card of the i-th) goes in
// that order: a permutation, stable within a card.
std::vector<std::size_t> CardOrderPlaces(
    std::size_t count, const std::function<std::string_view(std::size_t)>& card_at,
    const std::vector<std::string>& order);

struct CardCount {
  std::string card;
  int values_changed = 0;
  bool in_report = false;  // the report has a section of the card
  int report_rows = 0, report_rows_changed = 0;
};
// Every card of order that the report has or that has changes, with its
// counts.
std::vector<CardCount> CountByCard(const ChangeTally& tally,
                                   const std::vector<SectionCount>& sections,
                                   const std::vector<std::string>& order);

}  // namespace zel_api
