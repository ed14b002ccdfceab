// Process control: item sets CTRL 2321, PLC 2322, SPECIAL 2323 and OPS 2320,
// in that order.
#include <array>

#include "scaling/card_scalers.h"

namespace {

using enum ScaleFactor;

// Field names as stored in each item. A PLC item holds the process-control
// item fields and its rack distance; an OPS item only its motor control
// center distance.
constexpr FieldRule kPCPlcFields[] = {
    {"PcAdvancedControlCostPerIOCount", kMoney, 0},
    {"PcDistanceOperatorCenter", kNone, 0.3},
    {"PcDistanceToMotorControlCenter", kNone, 0.3},
    {"PcHardwareCostPerIOCount", kMoney, 0},
    {"PcSoftwareCostPerIOCount", kMoney, 0},
    {"PcSupervisoryControlCostPerIOCount", kMoney, 0},
    {"PcTotalControlCenterCost", kMoney, 0.088},
    {"PcDistanceIORack", kNone, 0.3},
};
// The process-control item fields: every PLC field but the last.
constexpr std::span<const FieldRule> kPCItemFields =
    std::span<const FieldRule>(kPCPlcFields).first(std::size(kPCPlcFields) - 1);
constexpr FieldRule kPCOpsFields[] = {
    {"PcDistanceToMotorControlCenter", kNone, 0.3},
};

constexpr const char* kInvalidItem = "pzuPCItem->IsValid() failed for %s";
constexpr auto kFirst = EntryLine::kFirstForEveryEntry;

constexpr ItemSetCard kCards[] = {
    {2321, "\n\n----------PC CTRL Card information----------",
     "\n\n ******* For PC CTRL: %s *******", kFirst, kInvalidItem, kPCItemFields},
    {2322, "\n\n----------PC PLC Card information----------", "\n\n ******* For PC PLC: %s *******",
     kFirst, kInvalidItem, kPCPlcFields},
    {2323, "\n\n----------PC SPECIAL Card information----------",
     "\n\n ******* For PC SPECIAL: %s *******", kFirst, kInvalidItem, kPCItemFields},
    {2320, "\n\n----------PC OPS Card information----------", "\n\n ******* For PC OPS: %s *******",
     kFirst, kInvalidItem, kPCOpsFields},
};

}  // namespace

int ScalePCCards(CzuProject* pProject, const char* szStore, const ScaleInputs& in) {
  return ScaleItemSetCards(pProject, szStore, kCards, in);
}
