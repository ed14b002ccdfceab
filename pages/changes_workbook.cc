/*
 * Lays out the changes of a run as the sheets of a workbook: a summary, a list of the cards, and
 * one sheet for each card that has changes. ChangesWorkbook goes through the changes once,
 * appending a row to the sheet of the change's card and adding to that card's totals, and builds
 * the two leading sheets from what it gathered. The facts about the run come from WorkbookFactsOf,
 * which reads them from the head of a report text. Sheet names are settled before the card list is
 * written, so that the list can name the sheets. The result is data alone; no file is written
 * here.
 */
#include "pages/changes_workbook.h"

#include <cstdlib>
#include <map>

#include "cards/field_table.h"
#include "pages/change_list.h"
#include "pages/change_terms.h"

namespace zel_api {
namespace {

// A value of a kind that is a number is a number cell; any other stays the
// text the changes file gives, so a code keeps its leading zeros.
WorkbookCell ValueCell(const std::string& value, FieldKind kind, bool in_table) {
  // Both conditions are needed: a change whose terms are not in_table stays text even if its kind
  // is a comparable one.
  return in_table && IsComparableKind(kind) ? NumberOrTextCell(value) : TextCell(value);
}

// Differs from the marker of the changes file for a change in a record: that has no entry, so its
// cell stays blank here, and "changed" is kept for an entry that both sides have.
const char* EntryChangeText(const Change& change) {
  switch (change.entry_change) {
    case EntryChange::kAdded:
      return "added";
    case EntryChange::kRemoved:
      return "removed";
    case EntryChange::kKept:
      break;
  }
  return change.entry.empty() ? "" : "changed";
}

// An empty value adds no row, so a fact that is not known is left out of the summary instead of
// standing there blank.
void AddFact(WorkbookSheet& sheet, const std::string& item, const std::string& value) {
  if (!value.empty()) sheet.rows.push_back({TextCell(item), NumberOrTextCell(value)});
}

// One for each card, at the same index as the card's sheet. has_money tells a card whose money
// changes cancel out to 0 from a card without any comparable money.
struct CardTotals {
  std::size_t values = 0;
  double money_change = 0;  // in the after-currency
  bool has_money = false;
};

}  // namespace

// The order is that of the cells in the rows ChangesWorkbook builds, so a column added or moved
// here must be added or moved there too. The list is made on the first call and shared by the
// later ones.
const std::vector<std::string>& CardSheetHeading() {
  static const std::vector<std::string> kHeading = {"Label",
                                                    "Field",
                                                    "Set",
                                                    "Entry",
                                                    "Entry change",
                                                    "Kind",
                                                    "Units before",
                                                    "Before",
                                                    "Units after",
                                                    "After",
                                                    "Before in after-currency",
                                                    "Relative change"};
  return kHeading;
}

// The caller's dry_run is set after the header is read, so it holds whatever the report text says.
// project_factor is not filled here.
ChangesWorkbookFacts WorkbookFactsOf(const std::string& report_text, bool dry_run) {
  ChangesWorkbookFacts facts;
  ReadReportHeader(report_text, facts.header);
  facts.header.dry_run = dry_run;
  return facts;
}

// Returns the summary, the card list and then the cards in the order in which each first appears
// in changes. With no changes the first two sheets are still there.
std::vector<WorkbookSheet> ChangesWorkbook(const ChangesWorkbookFacts& facts,
                                           const std::vector<Change>& changes) {
  // Worked out from all the changes before the loop, because the terms of each single change
  // depend on it.
  const RunCurrency run = RunCurrencyOf(changes);
  std::vector<WorkbookSheet> cards;
  // Gives the index of a card in both cards and totals. An index stays right when those vectors
  // grow, where a pointer or reference into them would not.
  std::map<std::string, std::size_t> sheet_of;
  std::vector<CardTotals> totals;
  for (const Change& change : changes) {
    // cards.size() is the index the card's sheet will get if it is new: the third different card
    // gets 2. For a card already known emplace leaves the old index and added is false. The new
    // sheet and its totals must be appended together to keep the two vectors in step.
    auto [at, added] = sheet_of.emplace(change.card, cards.size());
    if (added) {
      cards.push_back({change.card, CardSheetHeading(), {}});
      totals.emplace_back();
    }
    const ChangeTerms terms = TermsOf(change, run);
    // Empty when there is no relative change to show; the cell is then blank text, because
    // converting the empty text would give a misleading 0.
    const std::string relative = RelativeText(terms);
    cards[at->second].rows.push_back(
        {TextCell(terms.label), TextCell(change.field), TextCell(change.set),
         TextCell(change.entry), TextCell(EntryChangeText(change)),
         TextCell(FieldKindName(terms.kind)), TextCell(change.units_before),
         ValueCell(change.before, terms.kind, terms.in_table), TextCell(change.units_after),
         ValueCell(change.after, terms.kind, terms.in_table),
         NumberOrTextCell(BeforeInAfterCurrencyText(terms)),
         relative.empty() ? TextCell("") : FractionCell(std::strtod(relative.c_str(), nullptr))});
    CardTotals& total = totals[at->second];
    ++total.values;
    // Both amounts are in the after-currency, so the differences can be summed: 90 before and 120
    // after add 30. Money that is not comparable counts in values but not in this sum.
    if (terms.kind == FieldKind::kMoney && terms.comparable) {
      total.money_change += terms.after_value - terms.before_in_after;
      total.has_money = true;
    }
  }

  const ReviewHeader& header = facts.header;
  WorkbookSheet summary{"Summary", {"Item", "Value"}, {}};
  // Added first, so that a reader of the summary meets it before any figure.
  if (header.dry_run) AddFact(summary, "Dry run", kDryRunNote);
  AddFact(summary, "Project", header.project);
  AddFact(summary, "Scenario", header.scenario);
  AddFact(summary, "Date", header.date);
  AddFact(summary, "New plant location", header.new_plant);
  AddFact(summary, "New engineering location", header.new_engineering);
  // Added directly and not through AddFact, as a number cell, so the row is there for a count of 0
  // too.
  summary.rows.push_back({TextCell("Values changed"), NumberCell(double(changes.size()))});
  summary.rows.push_back({TextCell("Cards changed"), NumberCell(double(cards.size()))});
  // The currency rows appear just when the run changed the currency and the one before is known.
  // The label gives the direction of the rate: from USD to EUR it reads "EUR per USD".
  if (!run.before.empty() && run.before != run.after) {
    AddFact(summary, "Currency before", run.before);
    AddFact(summary, "Currency after", run.after);
    summary.rows.push_back(
        {TextCell("Money compared at the run's rate (" + run.after + " per " + run.before + ")"),
         NumberCell(run.rate)});
  }
  for (const auto& [name, value] : header.factors) AddFact(summary, name, value);
  for (const auto& [name, value] : facts.project_factor) AddFact(summary, name, value);

  const std::string money_heading =
      run.after.empty() ? "Money change" : "Money change (" + run.after + ")";
  // The sheets' names as the workbook will have them, so the list can name them.
  std::vector<std::string> wanted = {"Summary", "Cards"};
  // The two fixed names go in front of the cards' names, so that all sheet names are settled
  // together; names[i + 2] is therefore the sheet of cards[i], and the first card has names[2].
  for (const WorkbookSheet& card : cards) wanted.push_back(card.name);
  const std::vector<std::string> names = SheetNames(wanted);
  WorkbookSheet card_list{"Cards", {"Card", "Sheet", "Values changed", money_heading}, {}};
  // Must run before the cards are renamed below: cards[i].name is still the card's own name here,
  // and the list shows it beside the name of its sheet.
  for (std::size_t i = 0; i < cards.size(); ++i) {
    card_list.rows.push_back(
        {TextCell(cards[i].name), TextCell(names[i + 2]), NumberCell(double(totals[i].values)),
         totals[i].has_money ? NumberCell(totals[i].money_change) : TextCell("")});
  }

  std::vector<WorkbookSheet> sheets;
  sheets.push_back(std::move(summary));
  sheets.push_back(std::move(card_list));
  for (std::size_t i = 0; i < cards.size(); ++i) {
    // The sheet takes its final name just before it is moved out, so the name in the card list and
    // the name of the sheet come from the same entry of names.
    cards[i].name = names[i + 2];
    sheets.push_back(std::move(cards[i]));
  }
  return sheets;
}

}  // namespace zel_api
