// Equipment rental (ER), item set 2315.
#include "scaling/card_scalers.h"

namespace {

using enum ScaleFactor;

// Field name as stored in each item.
constexpr FieldRule kERFields[] = {
    {"ErMonthlyRentalRate", kMoney, 0},
};

constexpr ItemSetCard kCards[] = {{
    2315,
    "\n\n----------ER Card information----------",
    "\n\n ******* For ER: %s *******",
    EntryLine::kFirstForEveryEntry,
    "pzuERItem->IsValid() failed for %s",
    kERFields,
}};

}  // namespace

int ScaleERCard(CzuProject* pProject, const char* szStore, const ScaleInputs& in) {
  return ScaleItemSetCards(pProject, szStore, kCards, in);
}
