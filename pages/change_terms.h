// A change in the estimator's terms: what the value is (its label and kind,
// from the field table) and, where it means something, its relative change.
//
// Money is compared in one currency: the value before the run is converted
// into the after-currency at the run's own rate, the factor the system used
// (after / before of the standard basis's currency conversion rate, which is
// the report's ConvRatePLCUperILCU to full precision). Quantities and
// percentages are compared only in the same units; wire sizes, codes, texts
// and dates never (a gauge number falls as the wire grows, and gauge and mm²
// are different scales). A field the table lacks is shown under its own name
// and never compared.
#pragma once

#include <string>
#include <vector>

#include "cards/field_table.h"
#include "pages/changes.h"

namespace zel_api {

class ChangeList;

// The currencies and the rate of a run, as its changes record them.
struct RunCurrency {
  std::string before, after;  // the project's currency symbol; "" when the run kept it
  double rate = 1;            // units of after per unit of before
};
RunCurrency RunCurrencyOf(const std::vector<Change>& changes);
RunCurrency RunCurrencyOf(const ChangeList& changes);
// The same from changes seen one at a time: keeps only the few that tell it.
class RunCurrencyTally {
 public:
  void Add(const Change& change);
  RunCurrency Of() const { return RunCurrencyOf(telling_); }

 private:
  std::vector<Change> telling_;  // the first of each change RunCurrencyOf reads
};

struct ChangeTerms {
  std::string label;  // the table's label, else the field's own name
  FieldKind kind = FieldKind::kText;
  bool in_table = false;
  bool comparable = false;  // relative is meaningful (or from_zero)
  bool from_zero = false;   // before is 0 and after is not: no ratio
  double relative = 0;      // (after - before') / |before'|, before' in after's currency
  bool converted = false;   // money whose currency changed: before' differs from before
  double before_in_after = 0, after_value = 0;  // when comparable
};
ChangeTerms TermsOf(const Change& change, const RunCurrency& run);

// The relative change as a fraction for files ("-0.1"), "" when not comparable
// or from zero; before' as a number, "" for what is not money compared (the
// value before itself when the currency did not change).
std::string RelativeText(const ChangeTerms& terms);
std::string BeforeInAfterCurrencyText(const ChangeTerms& terms);

// For a run's summary: "  of kinds: money 14, quantity 50, code 72, ...\n"
// (the kinds with changes, in the table's order) and, when the currency
// changed, "  money compared at the run's rate: 1 USD = 0.9 EUR\n".
std::string KindsSummary(const std::vector<Change>& changes);
std::string KindsSummary(const ChangeList& changes);

}  // namespace zel_api
