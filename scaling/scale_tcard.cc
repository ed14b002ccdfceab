// General project costs (T card), standard-basis record 2326.
#include "host/system_constants.h"
#include "scaling/card_scalers.h"

namespace {

using enum ScaleFactor;

// Field names as stored in the record.
constexpr FieldRule kTCardFields[] = {
    {"Construction Overhead - Cost", kMoney, 0.1561},
    {"Contingencies - Cost", kMoney, 0.4542},
    {"Domestic - Cost", kMoney, 0.5152},
    {"Engineering Fee - Cost", kMoney, kNoPowerLaw},
    {"Field Supervision - Cost", kMoney, kNoPowerLaw},
    {"Royalty, Licensing, and Misc. Special Charges - Item 1 Cost", kMoney, 0.3694},
    {"Royalty, Licensing, and Misc. Special Charges - Item 2 Cost", kMoney, 0.3694},
    {"Royalty, Licensing, and Misc. Special Charges - Item 3 Cost", kMoney, 0.3694},
    {"Royalty, Licensing, and Misc. Special Charges - Item 4 Cost", kMoney, 0.3694},
    {"Taxes & Permits - Cost", kMoney, 0.5152},
};

}  // namespace

// Hands the ten rules above to ScaleRecordCard and returns its result unchanged. All ten take the
// money multiplier; the engineering fee and field supervision carry kNoPowerLaw, so they follow no
// capacity exponent, while the other eight do.
int ScaleTCardCosts(CzuProject* pProject, const char* szStore, const ScaleInputs& in) {
  // The record type comes from host/system_constants.h instead of a literal, so this card follows
  // that constant if it changes.
  static constexpr RecordCard kCard{kStandardBasisRecord,
                                    "\n\n----------T Card information----------", kTCardFields};
  return ScaleRecordCard(pProject, szStore, kCard, in);
}
