// Civil card (GCIVIL), record 2214.
#include <span>

#include "scaling/card_scalers.h"

namespace {

using enum ScaleFactor;

// Field names as stored in the record. The first kOptionalFields rows are
// scaled only under civil option 0; they are money values like the rest and so
// take the money multiplier.
constexpr std::size_t kOptionalFields = 2;
// clang-format off
constexpr FieldRule kCivilFields[] = {
    {"GpTypeBConcreteCost", kMoney, 0},
    {"GpRebarCost", kMoney, 0},
    {"GpBackfillMaterialCost", kMoney, 0},
    {"GpTypeAConcreteCost", kMoney, 0},
    {"GpTypeCConcreteCost", kMoney, 0},
    {"GpTypeDConcreteCost", kMoney, 0},
};
// clang-format on

}  // namespace

int ScaleCivilCard(CzuProject* pProject, const char* szStore, const ScaleInputs& in) {
  const RecordCard card{2214, "\n\n----------CIVIL Card information----------",
                        FieldsForOption(kCivilFields, kOptionalFields, in.nCivilOption == 0)};
  return ScaleRecordCard(pProject, szStore, card, in);
}
