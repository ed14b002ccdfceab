// General wage rates (W1), item set 2307, one item per workforce.
#include "scaling/card_scalers.h"

namespace {

using enum ScaleFactor;

// Field names as stored in each item.
constexpr FieldRule kW1Fields[] = {
    {"CwForemanWageRate", kMoney, kNoPowerLaw},
    {"CwWageRateAllCrafts", kMoney, kNoPowerLaw},
};

constexpr ItemSetCard kCards[] = {{
    2307,
    "\n\n----------W1 Card information----------",
    "\n\n ******* For Workforce: %s *******",
    EntryLine::kValidItemsOnly,
    "pzuW1Item->IsValid() failed for %s",
    kW1Fields,
}};

}  // namespace

int ScaleW1Card(CzuProject* pProject, const char* szStore, const ScaleInputs& in) {
  return ScaleItemSetCards(pProject, szStore, kCards, in);
}
