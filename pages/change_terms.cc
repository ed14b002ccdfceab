/*
 * Turns recorded changes into terms an estimator can compare: a label and kind from the field
 * table, and a relative change where both values are numbers on one scale. The run's currencies
 * and rate have to be found first, from the whole set of changes, because TermsOf uses them to
 * convert an old money value before comparing it. The text functions then read the finished
 * ChangeTerms, and KindsSummary runs the same two steps over a list to count kinds.
 */
#include "pages/change_terms.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "pages/change_list.h"

namespace zel_api {
namespace {

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The whole trimmed text must be one finite number, so "12 CY" fails, as do the "inf" and "nan"
// that from_chars accepts. A failed call may still have written value, so callers must not use it
// then.
bool Number(const std::string& text, double& value) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return false;
  const char* first = trimmed.data();
  const char* last = first + trimmed.size();
  // from_chars rejects a leading plus sign.
  if (*first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && std::isfinite(value);
}

// Money units are a currency symbol with an optional "/UNIT" ("USD/CY",
// "AED"); no units is the project's currency on that side.
struct MoneyUnits {
  std::string currency, per;
};
// "USD/CY" gives {"USD", "/CY"}; a head that is not three capitals, as in "CY", gives no currency
// and keeps the whole text in per, so it matches only identical units.
MoneyUnits MoneyUnitsOf(const std::string& units, const std::string& project_currency) {
  if (units.empty()) return {project_currency, ""};
  const std::size_t slash = units.find('/');
  const std::string head = units.substr(0, slash);
  bool symbol = head.size() == 3;
  for (char c : head) symbol = symbol && c >= 'A' && c <= 'Z';
  if (!symbol) return {"", units};
  return {head, slash == std::string::npos ? "" : units.substr(slash)};
}

// The change of a card's own field (not an entry's), copied into found.
template <typename List>
bool Find(const List& changes, const char* card, const char* field, Change& found) {
  for (const Change& change : changes) {
    if (change.card == card && change.field == field && change.entry.empty()) {
      found = change;
      return true;
    }
  }
  return false;
}

// The records that hold a run's currency, and its fields there.
constexpr const char* kCurrencyCards[] = {"Standard basis", "T Card"};
constexpr const char* kCurrencySymbol = "Currency Symbol";
constexpr const char* kCurrencyRate = "Currency Conversion Rate";

template <typename List>
RunCurrency CurrencyOf(const List& changes) {
  RunCurrency run;
  for (const char* card : kCurrencyCards) {
    Change symbol;
    // The first card whose symbol change has a non-empty old symbol settles the run; later cards
    // are then skipped. The rate is read from the same card as the symbol.
    if (!run.before.empty() || !Find(changes, card, kCurrencySymbol, symbol)) continue;
    run.before = Trim(symbol.before);
    run.after = Trim(symbol.after);
    // The system takes a present rate that is missing or not positive as 1.
    Change rate;
    const bool has_rate = Find(changes, card, kCurrencyRate, rate);
    double before = 1, after = 1;
    if (has_rate && Number(rate.after, after) && after > 0) {
      // Resets what a failed parse may have left, and keeps the division below from a zero or
      // negative divisor.
      if (!Number(rate.before, before) || before <= 0) before = 1;
      run.rate = after / before;
    }
  }
  return run;
}

// Ten significant digits drop binary rounding noise: 0.1 + 0.2 prints as "0.3".
std::string Shortest(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

}  // namespace

RunCurrency RunCurrencyOf(const std::vector<Change>& changes) { return CurrencyOf(changes); }

RunCurrency RunCurrencyOf(const ChangeList& changes) { return CurrencyOf(changes); }

void RunCurrencyTally::Add(const Change& change) {
  if (!change.entry.empty() || (change.field != kCurrencySymbol && change.field != kCurrencyRate) ||
      std::find(std::begin(kCurrencyCards), std::end(kCurrencyCards), change.card) ==
          std::end(kCurrencyCards))
    return;
  // Find stops at the first match, so later duplicates can't alter the result; at most four
  // changes are kept.
  for (const Change& seen : telling_) {
    if (seen.card == change.card && seen.field == change.field) return;
  }
  telling_.push_back(change);
}

ChangeTerms TermsOf(const Change& change, const RunCurrency& run) {
  ChangeTerms terms;
  const FieldInfo* info = FindField(change.card, change.field);
  terms.in_table = info != nullptr;
  terms.label = info ? info->label : change.field;
  terms.kind = info ? info->kind : FieldKind::kText;
  double before = 0, after = 0;
  // Label and kind are already set, so callers can still show and count a change that is not
  // comparable.
  if (!info || !IsComparableKind(info->kind) || !Number(change.before, before) ||
      !Number(change.after, after))
    return terms;
  double factor = 1;
  if (IsMoneyKind(terms.kind)) {
    const MoneyUnits from = MoneyUnitsOf(change.units_before, run.before);
    const MoneyUnits to = MoneyUnitsOf(change.units_after, run.after);
    // A rate converts currency, not measure: "USD/CY" against "EUR/CM" stays uncompared.
    if (from.per != to.per) return terms;
    if (from.currency != to.currency) {
      // The run's rate holds only for its own pair of currencies, in that direction.
      if (run.before.empty() || from.currency != run.before || to.currency != run.after)
        return terms;
      factor = run.rate;
      terms.converted = true;
    }
  } else if (change.units_before != change.units_after) {
    return terms;
  }
  terms.comparable = true;
  terms.before_in_after = before * factor;
  terms.after_value = after;
  terms.from_zero = terms.before_in_after == 0 && after != 0;
  // With rate 0.9, 100 before becomes 90, and 99 after gives 9 / 90 = 0.1. Dividing by the
  // magnitude keeps a rise positive for negative values: -100 to -50 gives 0.5. Zero to zero gives
  // 0 and is not from_zero.
  terms.relative = terms.before_in_after == 0
                       ? 0
                       : (after - terms.before_in_after) / std::fabs(terms.before_in_after);
  return terms;
}

std::string RelativeText(const ChangeTerms& terms) {
  return terms.comparable && !terms.from_zero ? Shortest(terms.relative) : "";
}

std::string BeforeInAfterCurrencyText(const ChangeTerms& terms) {
  return terms.comparable && IsMoneyKind(terms.kind) ? Shortest(terms.before_in_after) : "";
}

std::string KindsSummary(const std::vector<Change>& changes) {
  return KindsSummary(ChangeList(changes));
}

std::string KindsSummary(const ChangeList& changes) {
  constexpr FieldKind kOrder[] = {FieldKind::kMoney,   FieldKind::kMoneyRate, FieldKind::kQuantity,
                                  FieldKind::kPercent, FieldKind::kWireSize,  FieldKind::kCode,
                                  FieldKind::kText,    FieldKind::kDate};
  const RunCurrency run = RunCurrencyOf(changes);
  std::size_t counts[std::size(kOrder)] = {};
  for (const Change& change : changes) {
    const FieldKind kind = TermsOf(change, run).kind;
    // Adds 1 where the kind matches; a kind absent from kOrder would go uncounted.
    for (std::size_t i = 0; i < std::size(kOrder); ++i) counts[i] += kOrder[i] == kind;
  }
  std::string text;
  for (std::size_t i = 0; i < std::size(kOrder); ++i) {
    if (!counts[i]) continue;
    text += (text.empty() ? "  of kinds: " : ", ") + std::string(FieldKindName(kOrder[i])) + " " +
            std::to_string(counts[i]);
  }
  if (!text.empty()) text += "\n";
  if (!run.before.empty() && run.before != run.after) {
    text += "  money compared at the run's rate: 1 " + run.before + " = " + Shortest(run.rate) +
            " " + run.after + "\n";
  }
  return text;
}

}  // namespace zel_api
