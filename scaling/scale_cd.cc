// Contractor data (CD), item set 2302, one item per contractor.
#include "scaling/card_scalers.h"

namespace {

using enum ScaleFactor;

// Field names as stored in each item.
constexpr FieldRule kCDFields[] = {
    {"CsCateringAccommodationsCost", kMoney, 0.3694},
    {"CsDomesticFreightCostPerWeight", kMoney, kNoPowerLaw},
    {"CsEngineeringLumpSumFee", kMoney, 0.1561},
    {"CsEquipmentRentalCost", kMoney, 0.4177},
    {"CsFreightCharges", kMoney, kNoPowerLaw},
    {"CsIndirectsItemized", kMoney, 0.4177},
    {"CsIndirectsLumpSum", kMoney, 0.4177},
    {"CsIndirectsTotalCost", kMoney, 0.4177},
    {"CsFringeBenefitsCost", kMoney, kNoPowerLaw},
    {"CsBurdensCost", kMoney, kNoPowerLaw},
    {"CsTravelCost", kMoney, kNoPowerLaw},
    {"CsConsumableSmallToolsCost", kMoney, kNoPowerLaw},
    {"CsScaffoldingCost", kMoney, kNoPowerLaw},
    {"CsFieldServicesCost", kMoney, kNoPowerLaw},
    {"CsTempConstructionUtilitiesCost", kMoney, kNoPowerLaw},
    {"CsMiscellaneousExpensesCost", kMoney, kNoPowerLaw},
    {"CsMobilizationDemobilizationCost", kMoney, 0.3694},
    {"CsOceanFreightCostPerWeight", kMoney, kNoPowerLaw},
    {"CsSpecialIndirectItem1Cost", kMoney, 0.3694},
    {"CsSpecialIndirectItem2Cost", kMoney, 0.3694},
    {"CsTaxes", kMoney, kNoPowerLaw},
    {"CsVendorRepresentativesCost", kMoney, 0},
};

// The initializers are positional, so texts, entry mode and fields must keep this order. The
// trailing member that the engineering phase card fills with a line writer is left at its default.
// For a capacity factor of 2, PowerLaw gives about 1.34 with exponent 0.4177 but exactly 1.0 with
// exponent 0.
constexpr ItemSetCard kCards[] = {{
    2302,
    "\n\n----------CD Card information----------",
    "\n\n ******* For Contractor: %s *******",
    EntryLine::kValidItemsOnly,
    "pzuCDItem->IsValid() failed for %s",
    kCDFields,
}};

}  // namespace

// The table is fixed, so neither the civil nor the engineering option changes which fields are
// listed. Even CsEngineeringLumpSumFee is marked kMoney rather than kEngineeringMoney, so
// engineering option 1 does not exempt it from the money multiplier.
int ScaleCDCard(CzuProject* pProject, const char* szStore, const ScaleInputs& in) {
  return ScaleItemSetCards(pProject, szStore, kCards, in);
}
