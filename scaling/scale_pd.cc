// Power distribution: item sets LINE 2317, MAIN 2318 and UNIT 2319, in that
// order. Distances and capacities follow capacity only; there is no money here.
#include "scaling/card_scalers.h"

namespace {

using enum ScaleFactor;

// Field names as stored in each item.
constexpr FieldRule kPDLineFields[] = {
    {"PdTransmissionDistanceSupply", kNone, 0.3},
    {"PdTransmissionRequiredCapacity", kNone, 1},
};
constexpr FieldRule kPDMainFields[] = {
    {"PdMainSubstationDistanceTransSwitch", kNone, 0.3},
    {"PdMainSubstationRequiredCapacity", kNone, 1},
};
constexpr FieldRule kPDUnitFields[] = {
    {"PdUnitSubstationDistanceTransSwitch", kNone, 0.3},
    {"PdUnitSubstationSupplyDistance", kNone, 0.3},
    {"PdUnitSubstationRequiredCapacity", kNone, 1},
};

constexpr const char* kInvalidItem = "pzuPDItem->IsValid() failed for %s";
constexpr auto kFirst = EntryLine::kFirstForEveryEntry;

constexpr ItemSetCard kCards[] = {
    {2317, "\n\n----------PD LINE information----------", "\n\n ******* For PD LINE: %s *******",
     kFirst, kInvalidItem, kPDLineFields},
    {2318, "\n\n----------PD MAIN information----------", "\n\n ******* For PD MAIN: %s *******",
     kFirst, kInvalidItem, kPDMainFields},
    {2319, "\n\n----------PD UNIT information----------", "\n\n ******* For PD UNIT: %s *******",
     kFirst, kInvalidItem, kPDUnitFields},
};

}  // namespace

int ScalePDCards(CzuProject* pProject, const char* szStore, const ScaleInputs& in) {
  return ScaleItemSetCards(pProject, szStore, kCards, in);
}
